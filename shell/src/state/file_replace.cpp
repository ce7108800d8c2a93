// Reading and replacing small files whole.
#include "state/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <cerrno>
#include <charconv>
#include <system_error>

namespace tallowmere {
namespace {

// Closes a descriptor on every way out of a function.
struct FileDescriptor {
    int fd = -1;
    explicit FileDescriptor(int descriptor) : fd(descriptor) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    bool close() {
        const int result = ::close(fd);
        fd = -1;
        return result == 0;
    }
};

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Named after the process so that two processes never write the same temporary file, and a
// process that gets the id of one that died mid-write replaces its leftover instead of adding one.
std::filesystem::path temporary_path_for(const std::filesystem::path& file) {
    std::filesystem::path temporary = file;
    temporary += "." + std::to_string(::getpid()) + ".tmp";
    return temporary;
}

// A save killed mid-write leaves its temporary file behind; the next save clears away those of
// processes that no longer run.  A live process's file may be a save in progress: it stays.
void remove_leftover_temporaries(const std::filesystem::path& file) {
    const std::string prefix = file.filename().string() + ".";
    constexpr std::string_view suffix = ".tmp";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
            !name.ends_with(suffix)) {
            continue;
        }
        const std::string_view digits(name.data() + prefix.size(),
                                      name.size() - prefix.size() - suffix.size());
        pid_t pid = 0;
        const auto [end, parsed] =
            std::from_chars(digits.data(), digits.data() + digits.size(), pid);
        if (parsed != std::errc{} || end != digits.data() + digits.size() || pid <= 0) continue;
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        ::unlink(entry.path().c_str());
    }
}

// The permission bits the replacement should carry: the existing file's own, as a write in place
// would keep them, or nothing for a file yet to be created (0666 before the mask).  False when
// the file exists but may not be written, which a write in place would have failed on too.
bool existing_mode(const std::filesystem::path& file, std::optional<mode_t>& mode) {
    FileDescriptor existing(::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (existing.fd < 0) return errno == ENOENT;
    struct stat info{};
    if (::fstat(existing.fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    mode = info.st_mode & 07777;
    return true;
}

}  // namespace

std::optional<std::string> read_small_file(const std::filesystem::path& file, std::size_t limit) {
    // Non-blocking, so that a pipe or device put at the path cannot hang the caller.
    FileDescriptor input(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (input.fd < 0) return std::nullopt;
    struct stat info{};
    if (::fstat(input.fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    while (bytes.size() <= limit) {
        const ssize_t count = ::read(input.fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (count == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
}

// A rename replaces the file whole, so a crash or a kill mid-write leaves either the old content
// or the new, never a truncated file.  The data is flushed to disk before the rename, because
// without it some file systems may commit the rename first and leave an empty file after a power
// cut; callers replace files only on a real change, so the flush is rare.
bool replace_file(const std::filesystem::path& file, std::string_view bytes) {
    const std::filesystem::path directory = file.parent_path();
    if (!directory.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(directory, ignored);
    }
    std::optional<mode_t> mode;
    if (!existing_mode(file, mode)) return false;

    remove_leftover_temporaries(file);
    const std::filesystem::path temporary = temporary_path_for(file);
    ::unlink(temporary.c_str());
    FileDescriptor output(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
    if (output.fd < 0) return false;
    const bool replaced = (!mode || ::fchmod(output.fd, *mode) == 0) &&
                          write_all(output.fd, bytes) && ::fdatasync(output.fd) == 0 &&
                          output.close() && ::rename(temporary.c_str(), file.c_str()) == 0;
    if (!replaced) ::unlink(temporary.c_str());
    return replaced;
}

}  // namespace tallowmere
