/*
 * Checks that files dragged onto a window reach its page as JSON, with a name and base64 contents
 * for each file. A test fills the fake platform with files, reports a drag through
 * handle_file_drag and collects the result with take. The app remembers the drag between the two
 * calls, so the window label, the fake clock and an earlier take decide what comes back.
 */
#include "pages/file_drops.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/fake_platform.h"

namespace tallowmere {
namespace {

using namespace std::chrono_literals;

struct Drops {
    // Declared before app, which is built from it: members are initialised in the order of
    // declaration.
    testing::FakePlatform platform;
    App app{platform, {}};
    Drops() {
        platform.add_window("main");
        platform.add_window("page-1");
        platform.files["/home/u/rota week 12.csv"] = "name,day\nAna,Tue\n";
        // Every byte value once: the contents cross as they are, not as text.
        std::string bytes;
        // The counter is an int because an unsigned char would wrap after 255 and the loop would
        // not end.
        for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
        platform.files["/home/u/logo.png"] = bytes;
        platform.files["/home/u/a"] = "x";
        platform.files["/home/u/ab"] = "xy";
    }
    nlohmann::json take(const std::string& label) {
        return nlohmann::json::parse(take_dropped_files(app, label));
    }
};

TEST(FileDrops, ThePageGetsTheDraggedFilesOnceWithNamesAndContents) {
    Drops drops;
    handle_file_drag(drops.app, "main",
                     {"/home/u/rota week 12.csv", "/home/u/logo.png", "/home/u/a", "/home/u/ab"});
    const auto files = drops.take("main");
    ASSERT_EQ(files.size(), 4u) << files.dump();
    EXPECT_EQ(files[0],
              nlohmann::json({{"name", "rota week 12.csv"}, {"data", "bmFtZSxkYXkKQW5hLFR1ZQo="}}));
    EXPECT_EQ(files[1]["name"], "logo.png");
    EXPECT_EQ(files[1]["data"].get<std::string>().substr(0, 12), "AAECAwQFBgcI");
    // 256 bytes make 344 characters: 85 groups of three give 340, and the last byte gives four
    // with its padding. The tail from 336 therefore holds bytes 252 to 255.
    EXPECT_EQ(files[1]["data"].get<std::string>().substr(336), "/P3+/w==");
    EXPECT_EQ(files[2]["data"], "eA==");
    EXPECT_EQ(files[3]["data"], "eHk=");
    EXPECT_EQ(drops.take("main"), nlohmann::json::array()) << "the files are given once";
}

// Each case: the drag the windows saw, and what the main window's page gets at the drop.
TEST(FileDrops, NothingButTheRecentDragOnTheWindowItself) {
    struct Case {
        const char* what;
        std::string label;
        std::vector<std::filesystem::path> files;
        std::chrono::milliseconds wait;
        bool given;
    };
    // The 10 s limit is inclusive, and one unreadable file empties the whole drop, although
    // /home/u/a could be read.
    const std::vector<Case> cases = {
        {"the drag just left", "main", {"/home/u/a"}, 10s, true},
        {"the drag left too long ago", "main", {"/home/u/a"}, 10s + 1ms, false},
        {"another window's drag", "page-1", {"/home/u/a"}, 0ms, false},
        {"a drag without files", "main", {}, 0ms, false},
        {"a file that cannot be read", "main", {"/home/u/a", "/home/u/gone"}, 0ms, false},
    };
    for (const auto& c : cases) {
        Drops drops;
        handle_file_drag(drops.app, c.label, c.files);
        drops.platform.advance(c.wait);
        EXPECT_EQ(drops.take("main").size(), c.given ? 1u : 0u) << c.what;
    }
    // A drag without files ends the one before it.
    Drops drops;
    handle_file_drag(drops.app, "main", {"/home/u/a"});
    handle_file_drag(drops.app, "main", {});
    EXPECT_EQ(drops.take("main"), nlohmann::json::array());
}

TEST(FileDrops, ADropPastTheLimitGivesNoFiles) {
    Drops drops;
    // Two halves stay within the limit, and the same path twice counts as two files. For an even
    // limit, half plus over is one byte too many.
    drops.platform.files["/home/u/half"] = std::string(file_drop_limit / 2, 'x');
    drops.platform.files["/home/u/over"] = std::string(file_drop_limit / 2 + 1, 'x');
    handle_file_drag(drops.app, "main", {"/home/u/half", "/home/u/half"});
    EXPECT_EQ(drops.take("main").size(), 2u);
    handle_file_drag(drops.app, "main", {"/home/u/half", "/home/u/over"});
    EXPECT_EQ(drops.take("main"), nlohmann::json::array());
}

}  // namespace
}  // namespace tallowmere
