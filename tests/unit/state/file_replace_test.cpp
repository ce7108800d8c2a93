// Loading and saving the state file on a real file system.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "state/desktop_state_file.h"
#include "support/state_test_files.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace tallowmere {
namespace {

using state_testing::read_bytes;
using state_testing::write_bytes;
using testing::TempDir;

std::vector<std::string> entries(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

mode_t mode_of(const std::filesystem::path& path) {
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

// Sets the file-creation mask for one test and puts the old one back.
struct ScopedUmask {
    mode_t previous;
    explicit ScopedUmask(mode_t mask) : previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous); }
};

TEST(StateFileLoad, GivesTheEmptyRecordWhenUnreadable) {
    TempDir dir;
    const auto file = dir.path() / "desktop-state.json";
    write_bytes(dir.path() / "invalid.json", R"({"lastUrl":"u","zoom":"1.5"})");
    std::filesystem::create_directory(dir.path() / "a-directory");
    ASSERT_EQ(::mkfifo((dir.path() / "a-pipe").c_str(), 0600), 0);

    for (const char* name : {"missing.json", "invalid.json", "a-directory", "a-pipe"}) {
        const Persisted record = load_persisted(dir.path() / name);
        EXPECT_FALSE(record.last_url.has_value()) << name;
        EXPECT_FALSE(record.zoom.has_value()) << name;
    }

    write_bytes(file, R"({"lastUrl":"https://a.example/","zoom":1.5})");
    const Persisted record = load_persisted(file);
    EXPECT_EQ(record.last_url, "https://a.example/");
    EXPECT_EQ(record.zoom, 1.5);
}

TEST(StateFileSave, CreatesMissingDirectoriesAndWritesTheLayout) {
    TempDir dir;
    ScopedUmask mask(022);
    const auto file = dir.path() / "data" / "com.tallowmere.desktop" / "desktop-state.json";
    const Persisted record{"https://a.example/", 1.25};

    ASSERT_TRUE(save_persisted(file, record));
    EXPECT_EQ(read_bytes(file), serialize_persisted(record));
    EXPECT_EQ(mode_of(file.parent_path()), 0755u);
    EXPECT_EQ(mode_of(file), 0644u);
    EXPECT_EQ(entries(file.parent_path()), std::vector<std::string>{"desktop-state.json"});
}

TEST(StateFileSave, NewFileFollowsTheMaskAndAnExistingFileKeepsItsMode) {
    TempDir dir;
    const auto file = dir.path() / "desktop-state.json";
    {
        ScopedUmask mask(077);
        ASSERT_TRUE(save_persisted(file, {}));
        EXPECT_EQ(mode_of(file), 0600u);
    }
    ScopedUmask mask(022);
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(save_persisted(file, {"u", 1.0}));
    EXPECT_EQ(mode_of(file), 0640u);
    EXPECT_EQ(load_persisted(file).last_url, "u");
}

TEST(StateFileSave, FailsWhenThePathCannotHoldAFile) {
    TempDir dir;
    write_bytes(dir.path() / "not-a-directory", "x");
    std::filesystem::create_directory(dir.path() / "desktop-state.json");

    EXPECT_FALSE(save_persisted(dir.path() / "not-a-directory" / "desktop-state.json", {"u", 1}));
    EXPECT_FALSE(save_persisted(dir.path() / "desktop-state.json", {"u", 1}));
    EXPECT_EQ(read_bytes(dir.path() / "not-a-directory"), "x");
    std::vector<std::string> names = entries(dir.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"desktop-state.json", "not-a-directory"}));
}

TEST(StateFileSave, FailsInAReadOnlyDirectoryOrOnAReadOnlyFile) {
    TempDir dir;
    const auto file = dir.path() / "desktop-state.json";
    ASSERT_TRUE(save_persisted(file, {"old", 1.0}));
    const std::string report = testing::run_unprivileged(dir.path(), [&]() -> std::string {
        if (::chmod(file.c_str(), 0444) != 0) return "chmod file";
        if (save_persisted(file, {"new", 2.0})) return "saved over a read-only file";
        if (load_persisted(file).last_url != "old") return "read-only file changed";
        if (::chmod(file.c_str(), 0644) != 0 || ::chmod(dir.path().c_str(), 0555) != 0) {
            return "chmod folder";
        }
        if (save_persisted(file, {"new", 2.0})) return "saved in a read-only folder";
        if (load_persisted(file).last_url != "old") return "file in a read-only folder changed";
        return "";
    });
    ::chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(report, "");
}

TEST(StateFileSave, ClearsAwayTheTemporaryFilesOfKilledSaves) {
    TempDir dir;
    const auto file = dir.path() / "desktop-state.json";
    const pid_t dead = ::fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    const auto leftover = [&](const std::string& middle) {
        return dir.path() / ("desktop-state.json." + middle + ".tmp");
    };
    // A process that still runs may be saving right now; names of another form are not ours.
    const std::vector<std::filesystem::path> kept = {
        leftover(std::to_string(::getppid())), leftover("12ab"), leftover(""),
        dir.path() / ("other.json." + std::to_string(dead) + ".tmp")};
    for (const auto& path : kept) write_bytes(path, "x");
    write_bytes(leftover(std::to_string(dead)), "{\"lastUrl\": \"half");

    ASSERT_TRUE(save_persisted(file, {"new", 1.0}));
    EXPECT_FALSE(std::filesystem::exists(leftover(std::to_string(dead))));
    for (const auto& path : kept) EXPECT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_EQ(load_persisted(file).last_url, "new");
}

// A write that the system cuts short (here by a file-size limit, in a child process so the limit
// stays there) fails, leaves the old file whole and leaves no temporary file behind.
TEST(StateFileSave, FailedWriteLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    const auto file = dir.path() / "desktop-state.json";
    ASSERT_TRUE(save_persisted(file, {"old", 1.0}));
    const std::string before = read_bytes(file);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{10, 10};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const bool saved = save_persisted(file, {"https://a.example/" + std::string(100, 'x'), 2});
        ::_exit(saved ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the cut-short save reported success";
    EXPECT_EQ(read_bytes(file), before);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"desktop-state.json"});
}

long long microseconds_per_save(const std::filesystem::path& file, const Persisted& record) {
    constexpr int saves = 5;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < saves; ++i) save_persisted(file, record);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return std::max<long long>(
        50, std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() / saves);
}

// A writer killed at any moment leaves a file that holds exactly one of the records it wrote:
// never an empty, truncated or mixed one.  Each child reports every finished save, and is killed
// at a random point of a later one, timed from how long a save takes on this disk.
TEST(StateFileSave, KilledWriterLeavesOneWholeRecord) {
    TempDir dir;
    const auto file = dir.path() / "desktop-state.json";
    const std::vector<Persisted> records = {
        {"https://lumeq.example/" + std::string(300, 'a'), 1.25},
        {std::nullopt, std::nullopt},
        {"https://vorrel.example/b", 0.5},
    };
    std::set<std::string> written;
    for (const Persisted& record : records) written.insert(serialize_persisted(record));

    const long long save_us = microseconds_per_save(file, records[1]);
    std::mt19937 random(7);
    std::uniform_int_distribution<long long> delay_us(0, 2 * save_us);
    std::set<std::string> seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int round = 0;
    for (; round < 200 && (round < 20 || std::chrono::steady_clock::now() < deadline); ++round) {
        int progress[2];
        ASSERT_EQ(::pipe(progress), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(progress[0]);
            for (std::size_t i = static_cast<std::size_t>(round);; ++i) {
                save_persisted(file, records[i % records.size()]);
                [[maybe_unused]] const auto ignored = ::write(progress[1], "s", 1);
            }
        }
        ::close(progress[1]);
        char saved = 0;
        const bool child_saved = ::read(progress[0], &saved, 1) == 1;
        ::usleep(static_cast<useconds_t>(delay_us(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        const bool reaped = ::waitpid(child, &status, 0) == child;
        ::close(progress[0]);
        ASSERT_TRUE(child_saved && reaped && WIFSIGNALED(status)) << "round " << round;

        const std::string bytes = read_bytes(file);
        ASSERT_TRUE(parse_persisted(bytes).has_value()) << "round " << round << ": " << bytes;
        ASSERT_TRUE(written.count(bytes) == 1) << "round " << round << ": " << bytes;
        seen.insert(bytes);
    }
    EXPECT_EQ(seen.size(), records.size()) << "after " << round << " rounds";
}

}  // namespace
}  // namespace tallowmere
