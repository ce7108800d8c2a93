// Permission bits do not bind the superuser, and CI runs the tests as root: checks of what a
// read-only file or folder refuses run here in a child process as the unprivileged user
// "nobody" (uid and gid 65534) when the tests run as root, and as the test's own user otherwise.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace tallowmere::testing {

inline constexpr uid_t nobody = 65534;

// Hands the folder's tree to that user, runs the check in the child, and gives what the check
// returned (empty for success) or why the child could not run it.
inline std::string run_unprivileged(const std::filesystem::path& tree,
                                    const std::function<std::string()>& check) {
    const bool root = ::geteuid() == 0;
    if (root) {
        if (::chown(tree.c_str(), nobody, nobody) != 0) return "cannot hand over " + tree.string();
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
            if (::lchown(entry.path().c_str(), nobody, nobody) != 0) {
                return "cannot hand over " + entry.path().string();
            }
        }
    }
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        ::close(pipe_ends[0]);
        std::string report;
        if (root &&
            (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)) {
            report = "cannot drop the superuser's rights";
        } else {
            report = check();
        }
        const ssize_t written = ::write(pipe_ends[1], report.data(), report.size());
        ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    ::close(pipe_ends[1]);
    std::string report;
    char buffer[256];
    for (ssize_t count; (count = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
        report.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child failed: " + report;
    return report;
}

}  // namespace tallowmere::testing
