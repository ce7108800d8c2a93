// The four operations on the remembered location and zoom, against a real state file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "state/app_state.h"
#include "state/desktop_state_file.h"
#include "support/state_test_files.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace tallowmere {
namespace {

using state_testing::read_bytes;
using state_testing::write_bytes;
using testing::TempDir;

// Start-up as the application does it: the folder, then the record loaded from its file.
AppState started_with(const std::filesystem::path& file) {
    AppState state;
    state.data_dir = file.parent_path();
    state.persisted = load_persisted(file);
    return state;
}

// Every save puts a new file in place, so the file's identity shows whether a save happened.
ino_t inode_of(const std::filesystem::path& file) {
    struct stat info{};
    if (::stat(file.c_str(), &info) != 0) return 0;
    return info.st_ino;
}

std::string layout(const std::string& last_url, const std::string& zoom) {
    return "{\n  \"lastUrl\": " + last_url + ",\n  \"zoom\": " + zoom + "\n}";
}

TEST(StateOperations, ZoomGivesTheStoredValueOnlyInRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        std::optional<double> stored;
        double given;
    } cases[] = {
        {std::nullopt, 1.0}, {0.5, 0.5}, {2.0, 2.0},  {1.25, 1.25}, {0.67, 0.67}, {0.4999999, 1.0},
        {2.0000001, 1.0},    {0.0, 1.0}, {-1.0, 1.0}, {3.0, 1.0},   {inf, 1.0},   {nan, 1.0},
    };
    for (const auto& c : cases) {
        AppState state;
        state.persisted.zoom = c.stored;
        EXPECT_EQ(zoom(state), c.given) << (c.stored ? *c.stored : -999);
    }
}

TEST(StateOperations, FirstRememberedLocationCreatesTheDirectoryAndFile) {
    TempDir dir;
    const auto file = dir.path() / "data" / "com.tallowmere.desktop" / "desktop-state.json";
    AppState state = started_with(file);
    EXPECT_EQ(last_url(state), std::nullopt);
    EXPECT_EQ(zoom(state), 1.0);

    set_last_url(state, "https://lumeq.example/week");
    EXPECT_EQ(read_bytes(file), layout("\"https://lumeq.example/week\"", "null"));
    EXPECT_EQ(last_url(state), "https://lumeq.example/week");
}

TEST(StateOperations, OutOfRangeZoomIsKeptUntilTheNextSave) {
    TempDir dir;
    const auto file = dir.path() / "desktop-state.json";
    const std::string original = R"({"lastUrl":"https://a.example/","zoom":3})";
    write_bytes(file, original);

    AppState state = started_with(file);
    EXPECT_EQ(zoom(state), 1.0);
    EXPECT_EQ(read_bytes(file), original);

    set_last_url(state, "https://a.example/next");
    EXPECT_EQ(read_bytes(file), layout("\"https://a.example/next\"", "3.0"));
    EXPECT_EQ(zoom(state), 1.0);
}

TEST(StateOperations, WrongTypeLosesTheWholeRecord) {
    TempDir dir;
    const auto file = dir.path() / "desktop-state.json";
    write_bytes(file, R"({"lastUrl":"https://a.example/","zoom":"1.5"})");
    const AppState state = started_with(file);
    EXPECT_EQ(last_url(state), std::nullopt);
    EXPECT_EQ(zoom(state), 1.0);
}

TEST(StateOperations, NextSaveDropsUnknownKeysAndWritesWholeZoomWithPoint) {
    TempDir dir;
    const auto file = dir.path() / "desktop-state.json";
    write_bytes(file, R"({"extra":{"a":[1]},"zoom":1,"lastUrl":"https://a.example/"})");
    AppState state = started_with(file);
    EXPECT_EQ(zoom(state), 1.0);

    set_last_url(state, "https://a.example/b");
    EXPECT_EQ(read_bytes(file), layout("\"https://a.example/b\"", "1.0"));
}

TEST(StateOperations, SameLocationIsNotWrittenAgain) {
    TempDir dir;
    const auto file = dir.path() / "desktop-state.json";
    AppState state = started_with(file);

    set_last_url(state, "https://a.example/x");
    const ino_t first = inode_of(file);
    ASSERT_NE(first, 0u);
    set_last_url(state, "https://a.example/x");
    EXPECT_EQ(inode_of(file), first);

    // A text that differs in one byte is a change.
    set_last_url(state, "https://a.example/X");
    EXPECT_NE(inode_of(file), first);
    EXPECT_EQ(load_persisted(file).last_url, "https://a.example/X");
}

TEST(StateOperations, SettingTheSameZoomStillWrites) {
    TempDir dir;
    const auto file = dir.path() / "desktop-state.json";
    AppState state = started_with(file);

    set_zoom(state, 2.0);
    const ino_t first = inode_of(file);
    ASSERT_NE(first, 0u);
    set_zoom(state, 2.0);
    EXPECT_NE(inode_of(file), first);
    EXPECT_EQ(read_bytes(file), layout("null", "2.0"));
}

TEST(StateOperations, QuoteAndBackslashSurviveARestart) {
    TempDir dir;
    const auto file = dir.path() / "desktop-state.json";
    const std::string url = R"(https://a.example/?q="a\b"&r=\\)";
    AppState state = started_with(file);
    set_last_url(state, url);
    set_zoom(state, 0.67);

    const AppState restarted = started_with(file);
    EXPECT_EQ(last_url(restarted), url);
    EXPECT_EQ(zoom(restarted), 0.67);
}

TEST(StateOperations, UnwritableFileKeepsValuesInMemory) {
    TempDir dir;
    write_bytes(dir.path() / "not-a-directory", "x");
    AppState state = started_with(dir.path() / "not-a-directory" / "desktop-state.json");

    set_last_url(state, "https://a.example/");
    set_zoom(state, 1.5);
    EXPECT_EQ(last_url(state), "https://a.example/");
    EXPECT_EQ(zoom(state), 1.5);
}

TEST(StateOperations, ReadOnlyDirectoryKeepsValuesInMemory) {
    TempDir dir;
    const auto file = dir.path() / "desktop-state.json";
    const std::string report = testing::run_unprivileged(dir.path(), [&]() -> std::string {
        AppState state = started_with(file);
        if (::chmod(dir.path().c_str(), 0555) != 0) return "chmod";
        set_last_url(state, "https://a.example/");
        set_zoom(state, 1.5);
        if (last_url(state) != "https://a.example/") return "location lost";
        if (zoom(state) != 1.5) return "zoom lost";
        if (std::filesystem::exists(file)) return "written in a read-only folder";
        return "";
    });
    ::chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(report, "");
}

TEST(StateOperations, NoPathMeansNoSave) {
    TempDir dir;
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    AppState state;
    set_last_url(state, "https://a.example/");
    set_zoom(state, 1.5);
    std::filesystem::current_path(cwd);
    EXPECT_EQ(last_url(state), "https://a.example/");
    EXPECT_EQ(zoom(state), 1.5);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace tallowmere
