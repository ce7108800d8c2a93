// Downloads: the names files get in a real folder, what the user is told, and the launcher's
// progress.
#include "desktop/download_handling.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/state_test_files.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "text/utf8.h"

namespace tallowmere {
namespace {

namespace fs = std::filesystem;
using state_testing::read_bytes;
using state_testing::write_bytes;
using testing::TempDir;

// The name is what follows the last / or \, without control characters and with dots and spaces
// trimmed from both ends, so "../../.config/autostart/x.desktop" becomes "x.desktop". When nothing
// is left the name is "download": "reports/" has an empty last component, and ".." is all dots.
TEST(DownloadFileName, KeepsOnlyAPlainNameInsideTheFolder) {
    using namespace std::string_view_literals;
    // A string_view, so that the sv literals keep their full length; read as a C string, the name
    // with a NUL after its first letter would be just that letter.
    struct Case {
        std::string_view suggested;
        std::string expected;
    } cases[] = {
        {"report.pdf", "report.pdf"},
        {"Zeitplan M\u00e4rz 2026.xlsx", "Zeitplan M\u00e4rz 2026.xlsx"},
        {"", "download"},
        // Paths, absolute or climbing, keep only their last component.
        {"/etc/passwd", "passwd"},
        {"../../.config/autostart/x.desktop", "x.desktop"},
        {"..\\..\\Users\\Public\\run.bat", "run.bat"},
        {"reports/", "download"},
        {"..", "download"},
        {".", "download"},
        {"  . .. ", "download"},
        // Hidden files and names ending in dots or spaces are not made.
        {".bashrc", "bashrc"},
        {"...profile", "profile"},
        {"report.pdf.", "report.pdf"},
        {" spaced name .csv ", "spaced name .csv"},
        // Control characters, NUL included, are dropped.
        {"a\0b.pdf"sv, "ab.pdf"},
        {"line\nbreak\r\t.txt\x7f", "linebreak.txt"},
        {"/\0/"sv, "download"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(download_file_name(c.suggested), c.expected) << c.suggested;
    }
}

// Number 0 leaves the name alone. A compressed tar keeps both parts of its extension together in
// either case, but "tar.gz" by itself has no stem before the "tar", so only ".gz" counts. A dot at
// the very start begins no extension.
TEST(NumberedFileName, PutsTheNumberBeforeTheExtension) {
    struct Case {
        std::string name;
        unsigned n;
        std::string expected;
    } cases[] = {
        {"report.pdf", 0, "report.pdf"},
        {"report.pdf", 1, "report (1).pdf"},
        {"report.pdf", 12, "report (12).pdf"},
        {"README", 1, "README (1)"},
        {"v1.2.3.zip", 1, "v1.2.3 (1).zip"},
        {"archive.tar.gz", 1, "archive (1).tar.gz"},
        {"Backup.TAR.XZ", 3, "Backup (3).TAR.XZ"},
        {"x.tar", 2, "x (2).tar"},
        {"tar.gz", 1, "tar (1).gz"},
        // A dot followed by words, or by a long tail, is part of the name.
        {"Notes. Final version", 1, "Notes. Final version (1)"},
        {"data.thisisnotanextension", 1, "data.thisisnotanextension (1)"},
        {".hidden", 1, ".hidden (1)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(numbered_file_name(c.name, c.n), c.expected) << c.name << " " << c.n;
    }
}

// A name may take 255 bytes, and the number and extension must survive the cut. With 300 letters
// and the number 12, the tail of 9 bytes leaves 246 for the stem; 251 letters and " (1)" come to
// exactly 255 and need no cut. The accented letters take 400 bytes where 247 are free, so 123
// whole ones fit and the name has 254 bytes.
TEST(NumberedFileName, ALongNameIsCutInItsStemAtACharacterBoundary) {
    struct Case {
        std::string name;
        unsigned n;
        std::string tail;
    } cases[] = {
        {std::string(300, 'a') + ".pdf", 0, "a.pdf"},
        {std::string(300, 'a') + ".pdf", 12, "a (12).pdf"},
        {std::string(251, 'b'), 1, "b (1)"},
        // Two-byte characters: a cut in the middle of one would leave invalid UTF-8.
        {[] {
             std::string s;
             // Appended in a loop because the count constructor of std::string repeats a single
             // byte, and this letter has two in UTF-8.
             for (int i = 0; i < 200; ++i) s += "\u00e9";
             return s + ".csv";
         }(),
         1, "\u00e9 (1).csv"},
    };
    for (const auto& c : cases) {
        const std::string name = numbered_file_name(c.name, c.n);
        EXPECT_LE(name.size(), 255u) << c.tail;
        // Catches a cut that takes away far more than it has to, while leaving room for a last
        // character that does not fit whole.
        EXPECT_GE(name.size(), 250u) << c.tail;
        EXPECT_TRUE(name.ends_with(c.tail)) << name;
        EXPECT_TRUE(text::is_valid_utf8(name)) << c.tail;
    }
}

// Claiming a name creates an empty file there, and that file keeps the name from the next
// download. Three names are taken at the start, one of them by the dangling link, so the claims
// get (3) and then (4).
TEST(ClaimDownloadPath, TakesTheFirstFreeNameAndNeverTouchesAnExistingFile) {
    TempDir dir;
    const fs::path folder = dir.path() / "Downloads";
    fs::create_directories(folder);
    write_bytes(folder / "report.pdf", "the user's report");
    write_bytes(folder / "report (1).pdf", "an older download");
    // A dangling link is something at that name too, and must not be followed.
    fs::create_symlink(dir.path() / "elsewhere.pdf", folder / "report (2).pdf");

    const DownloadDestination first = claim_download_path(folder, "report.pdf");
    EXPECT_EQ(first.path, folder / "report (3).pdf");
    EXPECT_TRUE(first.reserved);
    EXPECT_TRUE(fs::is_regular_file(first.path));
    EXPECT_EQ(fs::file_size(first.path), 0u);
    // A second download of the same name while the first runs gets a name of its own.
    const DownloadDestination second = claim_download_path(folder, "report.pdf");
    EXPECT_EQ(second.path, folder / "report (4).pdf");
    // A name that is free is taken as it is.
    EXPECT_EQ(claim_download_path(folder, "other.pdf").path, folder / "other.pdf");

    EXPECT_EQ(read_bytes(folder / "report.pdf"), "the user's report");
    EXPECT_EQ(read_bytes(folder / "report (1).pdf"), "an older download");
    // Creating a file through the link would have made this one.
    EXPECT_FALSE(fs::exists(dir.path() / "elsewhere.pdf"));
}

// Neither "home" nor "Downloads" exists yet, so the parent folder has to be made as well.
TEST(ClaimDownloadPath, CreatesAMissingFolder) {
    TempDir dir;
    const fs::path folder = dir.path() / "home" / "Downloads";
    const DownloadDestination destination = claim_download_path(folder, "a.txt");
    EXPECT_EQ(destination.path, folder / "a.txt");
    EXPECT_TRUE(destination.reserved);
    EXPECT_TRUE(fs::is_regular_file(destination.path));
}

// The path is still returned when no file can be created, and reserved is false to say that
// nothing holds the name.
TEST(ClaimDownloadPath, AFolderThatTakesNoFileGivesTheNameUnclaimed) {
    TempDir dir;
    const fs::path folder = dir.path() / "Downloads";
    fs::create_directories(folder);
    // Root can write to a folder whatever its mode, which would make the check meaningless, so it
    // runs without those rights. The function reports by text: empty for success, otherwise the
    // first thing that went wrong.
    const std::string report = testing::run_unprivileged(dir.path(), [&]() -> std::string {
        if (::chmod(folder.c_str(), 0555) != 0) return "chmod folder";
        const DownloadDestination destination = claim_download_path(folder, "a.txt");
        if (destination.path != folder / "a.txt") return "path " + destination.path.string();
        if (destination.reserved) return "claimed in a read-only folder";
        return "";
    });
    ::chmod(folder.c_str(), 0700);
    EXPECT_EQ(report, "");
}

// The message uses the last component of the path, or the word "File" when there is no path or it
// ends in a slash. File names on Linux need not be UTF-8, so an invalid byte is shown as U+FFFD.
TEST(DownloadMessage, NamesTheFileWrittenOrFile) {
    struct Case {
        std::optional<fs::path> file;
        bool succeeded;
        std::string title;
        std::string body;
    } cases[] = {
        {"/home/u/Downloads/report (1).pdf", true, "Download complete",
         "report (1).pdf was saved to Downloads."},
        {"/home/u/Downloads/report.pdf", false, "Download failed",
         "report.pdf could not be downloaded."},
        {std::nullopt, true, "Download complete", "File was saved to Downloads."},
        {std::nullopt, false, "Download failed", "File could not be downloaded."},
        {"/home/u/Downloads/", false, "Download failed", "File could not be downloaded."},
        {"/home/u/Downloads/r\xffport.pdf", true, "Download complete",
         "r\uFFFDport.pdf was saved to Downloads."},
    };
    for (const auto& c : cases) {
        const DownloadMessage message = download_message(c.file, c.succeeded);
        EXPECT_EQ(message.title, c.title) << c.body;
        EXPECT_EQ(message.body, c.body);
    }
}

// An App on the fake platform whose Downloads folder is a real temporary folder.
struct DownloadsFixture : ::testing::Test {
    // The order of the members matters: folder is made from dir and app from platform, and members
    // are initialised as declared.
    TempDir dir;
    fs::path folder = dir.path() / "Downloads";
    testing::FakePlatform platform;
    App app{platform, {}};
    // The folder is only named here, not created. Claiming a destination creates it, and a test
    // that needs a file there beforehand creates it itself.
    DownloadsFixture() { platform.downloads_directory = folder; }

    std::vector<std::string> bodies() const {
        std::vector<std::string> result;
        for (const auto& n : platform.notifications) result.push_back(n.title + ": " + n.body);
        return result;
    }
};

// A download goes through start, destination and finish. The id from the start tells these two
// apart, since their URL and suggested name are the same. b finishes first, so it comes first in
// the notifications and in the recent files, although a was given the lower number.
TEST_F(DownloadsFixture, TwoDownloadsOfOneNameAtOnceLandSideBySide) {
    fs::create_directories(folder);
    write_bytes(folder / "report.pdf", "kept");
    const std::string url = "https://lumeq.example/export/report.pdf";
    const auto a = handle_download_started(app, url);
    const auto b = handle_download_started(app, url);
    const auto to_a = handle_download_destination(app, a, url, "report.pdf");
    const auto to_b = handle_download_destination(app, b, url, "report.pdf");
    ASSERT_TRUE(to_a && to_b);
    EXPECT_EQ(to_a->path, folder / "report (1).pdf");
    EXPECT_EQ(to_b->path, folder / "report (2).pdf");
    EXPECT_TRUE(to_a->reserved && to_b->reserved);

    write_bytes(to_b->path, "b");
    handle_download_finished(app, b, url, to_b->path, true);
    write_bytes(to_a->path, "a");
    handle_download_finished(app, a, url, to_a->path, true);

    EXPECT_EQ(bodies(), (std::vector<std::string>{
                            "Download complete: report (2).pdf was saved to Downloads.",
                            "Download complete: report (1).pdf was saved to Downloads."}));
    EXPECT_EQ(platform.notifications[0].id, "tm-1");
    EXPECT_EQ(platform.recent_files, (std::vector<fs::path>{to_b->path, to_a->path}));
    EXPECT_EQ(read_bytes(folder / "report.pdf"), "kept");
}

// After a failure the claimed file is removed if it is still empty. With data in it, it stays, and
// a file that is already gone is no error.
TEST_F(DownloadsFixture, AFailedDownloadGivesUpItsEmptyFileOnly) {
    struct Case {
        const char* what;
        std::optional<std::string> left_by_engine;  // nothing: the engine removed the file
        bool file_stays;
    } cases[] = {
        {"failed before any byte", "", false},
        {"the engine cleaned up", std::nullopt, false},
        {"something wrote there since", "data", true},
    };
    for (const auto& c : cases) {
        const std::string url = std::string("https://lumeq.example/") + c.what;
        const auto id = handle_download_started(app, url);
        const auto destination = handle_download_destination(app, id, url, "sheet.xlsx");
        ASSERT_TRUE(destination && destination->reserved) << c.what;
        if (c.left_by_engine) {
            write_bytes(destination->path, *c.left_by_engine);
        } else {
            fs::remove(destination->path);
        }
        // The cases share one App, so the notifications of the case before have to go.
        platform.notifications.clear();
        handle_download_finished(app, id, url, destination->path, false);
        EXPECT_EQ(fs::exists(destination->path), c.file_stays) << c.what;
        EXPECT_EQ(
            bodies(),
            (std::vector<std::string>{"Download failed: sheet.xlsx could not be downloaded."}))
            << c.what;
        // Frees the name for the next case, which would otherwise get "sheet (1).xlsx" and a
        // different message.
        if (fs::exists(destination->path)) fs::remove(destination->path);
    }
    EXPECT_TRUE(platform.recent_files.empty());
}

// Destinations are recorded by URL, so the second download overwrites the first one's entry. The
// first finish without a path takes that entry, "roster (1).csv", and removes it. The second finds
// none, so its message says "File" and no recent file is added.
TEST_F(DownloadsFixture, AFinishWithoutAPathUsesTheRecordedDestinationOnce) {
    const std::string url = "https://lumeq.example/roster.csv";
    const auto first = handle_download_started(app, url);
    const auto to_first = handle_download_destination(app, first, url, "roster.csv");
    // A second download of the same URL before the first ends takes the record over.
    const auto second = handle_download_started(app, url);
    const auto to_second = handle_download_destination(app, second, url, "roster.csv");
    ASSERT_TRUE(to_first && to_second);
    EXPECT_EQ(app.state.downloads.paths.at(url), to_second->path);

    handle_download_finished(app, first, url, std::nullopt, true);
    EXPECT_TRUE(app.state.downloads.paths.empty());
    handle_download_finished(app, second, url, std::nullopt, true);
    EXPECT_EQ(bodies(),
              (std::vector<std::string>{"Download complete: roster (1).csv was saved to Downloads.",
                                        "Download complete: File was saved to Downloads."}));
    // Only a file the shell knows is offered to the desktop.
    EXPECT_EQ(platform.recent_files, (std::vector<fs::path>{to_second->path}));
}

// Without a folder there is nothing to claim: no destination is returned or recorded, and the
// message takes its name from the path the engine passes at the end.
TEST_F(DownloadsFixture, WithoutADownloadsFolderTheEngineChooses) {
    platform.downloads_directory.reset();
    const auto id = handle_download_started(app, "https://lumeq.example/a.pdf");
    EXPECT_EQ(handle_download_destination(app, id, "https://lumeq.example/a.pdf", "a.pdf"),
              std::nullopt);
    EXPECT_TRUE(app.state.downloads.paths.empty());
    handle_download_finished(app, id, "https://lumeq.example/a.pdf", "/tmp/engine/a.pdf", true);
    EXPECT_EQ(bodies(),
              (std::vector<std::string>{"Download complete: a.pdf was saved to Downloads."}));
}

// The share is bytes received over bytes expected, summed over the running downloads of known
// size, and it is sent only when it changes enough. Starting a sends 0, and 50 of 200 sends 0.25;
// 51 of 200 is 0.255, too small a step. Later a's 100 of 100 sends 1, c's 0 of 300 brings it back
// to 0.25, and c's 300 of 300 makes it 1 again.
TEST_F(DownloadsFixture, TheLauncherShowsTheShareOfBytesOverRunningDownloads) {
    const auto a = handle_download_started(app, "https://lumeq.example/a");
    handle_download_progress(app, a, 50, 200);
    // A download of unknown size shows, but adds nothing to the share.
    const auto b = handle_download_started(app, "https://lumeq.example/b");
    handle_download_progress(app, b, 1000, std::nullopt);
    // Less than a whole percent more tells the launcher nothing new.
    handle_download_progress(app, a, 51, 200);
    // Bytes weigh, not downloads: 100 of 100 and 0 of 300 is a quarter.
    const auto c = handle_download_started(app, "https://lumeq.example/c");
    handle_download_progress(app, a, 100, 100);
    handle_download_progress(app, c, 0, 300);
    handle_download_progress(app, c, 300, 300);
    // Ending a leaves c at 300 of 300, still 1, so nothing is sent. Ending c leaves only b, whose
    // size is unknown, and that sends 0. Ending b leaves no download running, which sends the
    // empty value.
    handle_download_finished(app, a, "https://lumeq.example/a", std::nullopt, true);
    handle_download_finished(app, c, "https://lumeq.example/c", std::nullopt, true);
    handle_download_finished(app, b, "https://lumeq.example/b", std::nullopt, false);
    EXPECT_EQ(platform.progress,
              (std::vector<std::optional<double>>{0.0, 0.25, 1.0, 0.25, 1.0, 0.0, std::nullopt}));
    // An event for a download the shell does not know changes nothing.
    handle_download_progress(app, 99, 1, 2);
    EXPECT_EQ(platform.progress.size(), 7u);
}

}  // namespace
}  // namespace tallowmere
