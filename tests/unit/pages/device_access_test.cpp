// Which device requests of pages get through, when the user is asked, and what is remembered.
#include "pages/device_access.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "build_settings.h"
#include "lifecycle/setup.h"
#include "pages/navigation.h"
#include "state/device_access_file.h"
#include "support/fake_platform.h"
#include "support/state_test_files.h"
#include "support/temp_dir.h"
#include "url/url.h"

namespace tallowmere {
namespace {

namespace fs = std::filesystem;
using state_testing::read_bytes;
using state_testing::write_bytes;

const std::string lumeq(settings::lumeq_host);
const std::string vorrel(settings::vorrel_host);
const std::string domain(settings::service_domain);

struct DeviceAccessFixture : ::testing::Test {
    testing::TempDir dir;
    testing::FakePlatform platform;
    App app{platform, {}};
    std::vector<std::optional<bool>> answers;  // what each request got, in order; nothing: yet

    DeviceAccessFixture() { app.state.data_dir = dir.path() / "data"; }

    fs::path file() const { return dir.path() / "data" / std::string(device_access_file_name); }

    // Sends a request and gives the index of its answer in `answers`.
    std::size_t request(std::string_view url, DeviceRequest kind = DeviceRequest::microphone,
                        std::string_view label = "main") {
        const std::size_t index = answers.size();
        answers.emplace_back();
        window_record(app.state, label).committed = url;
        handle_permission_request(app, label, kind,
                                  [this, index](bool allowed) { answers[index] = allowed; });
        return index;
    }
};

TEST_F(DeviceAccessFixture, OnlyTheMicrophoneOfAServicePageIsEverAskedFor) {
    struct Case {
        std::string url;
        DeviceRequest kind;
        bool asked;
    } cases[] = {
        {"https://" + lumeq + "/dictation", DeviceRequest::microphone, true},
        {"https://" + domain + "/schedules", DeviceRequest::microphone, true},
        {"https://" + vorrel + "/g/1/notes", DeviceRequest::other, false},
        {"http://" + lumeq + "/dictation", DeviceRequest::microphone, false},
        {"https://" + lumeq + ":8443/dictation", DeviceRequest::microphone, false},
        {"https://evil" + domain + "/", DeviceRequest::microphone, false},
        {"https://accounts.google.com/signin", DeviceRequest::microphone, false},
        {"https://example.com/", DeviceRequest::microphone, false},
        {"tallowmere-app://localhost/index.html", DeviceRequest::microphone, false},
        {"about:blank", DeviceRequest::microphone, false},
        {"", DeviceRequest::microphone, false},
    };
    for (const auto& c : cases) {
        platform.questions.clear();
        const std::size_t index = request(c.url, c.kind);
        EXPECT_EQ(platform.questions.size(), c.asked ? 1u : 0u) << c.url;
        if (c.asked) {
            platform.questions[0].answer(std::nullopt);
        }
        EXPECT_EQ(answers[index], std::optional(false)) << c.url;
    }
    EXPECT_FALSE(fs::exists(file()));
}

// The service's pages read the clipboard for their own paste buttons, without a question; a
// page of any other origin, the service's hosts over plain http or another port included, may
// not.
TEST_F(DeviceAccessFixture, OnlyTheServicesPagesReadTheClipboardAndNobodyIsAsked) {
    const struct {
        std::string url;
        bool allowed;
    } cases[] = {
        {"https://" + lumeq + "/g/1/shifts", true},
        {"https://" + vorrel + "/g/1/notes", true},
        {"https://" + domain + "/schedules", true},
        {"http://" + lumeq + "/g/1/shifts", false},
        {"https://" + lumeq + ":8443/g/1", false},
        {"https://evil" + domain + "/", false},
        {"https://accounts.google.com/signin", false},
        {"https://example.com/", false},
        {"tallowmere-app://" + domain + "/index.html", false},
        {"about:blank", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const std::size_t index = request(c.url, DeviceRequest::clipboard);
        EXPECT_EQ(answers[index], std::optional(c.allowed)) << c.url;
    }
    EXPECT_TRUE(platform.questions.empty());
    EXPECT_FALSE(fs::exists(file())) << "nothing is remembered for the clipboard";
}

TEST_F(DeviceAccessFixture, TheAnswerIsRememberedPerHostAcrossRuns) {
    const std::size_t first = request("https://" + lumeq + "/dictation");
    ASSERT_EQ(platform.questions.size(), 1u);
    EXPECT_EQ(platform.questions[0].label, "main");
    EXPECT_EQ(platform.questions[0].question.message, "Allow " + lumeq + " to use the microphone?");
    platform.questions[0].answer(true);
    EXPECT_EQ(answers[first], std::optional(true));

    request("https://" + vorrel + "/", DeviceRequest::microphone, "page-1");
    ASSERT_EQ(platform.questions.size(), 2u);
    EXPECT_EQ(platform.questions[1].label, "page-1");
    platform.questions[1].answer(false);

    EXPECT_EQ(read_bytes(file()), "{\n  \"microphone\": {\n    \"" + lumeq + "\": true,\n    \"" +
                                      vorrel + "\": false\n  }\n}\n");

    // The next run asks nobody.
    testing::FakePlatform next_platform;
    App next{next_platform, {}};
    next.state.data_dir = app.state.data_dir;
    std::vector<bool> got;
    for (const std::string& host : {lumeq, vorrel}) {
        window_record(next.state, "main").committed = "https://" + host + "/x";
        handle_permission_request(next, "main", DeviceRequest::microphone,
                                  [&](bool allowed) { got.push_back(allowed); });
    }
    EXPECT_EQ(got, (std::vector<bool>{true, false}));
    EXPECT_TRUE(next_platform.questions.empty());
}

// The file keeps answers by host, which stands for the one origin that may be allowed: the host
// over https on the default port.  The same host on another scheme or port is another origin.
TEST_F(DeviceAccessFixture, AKeptAnswerCountsOnlyForItsOwnOrigin) {
    fs::create_directories(file().parent_path());
    write_bytes(file(), "{\"microphone\": {\"" + lumeq + "\": true}}");
    const std::size_t own = request("https://" + lumeq + "/g/1");
    const std::size_t other_port = request("https://" + lumeq + ":8443/g/1");
    const std::size_t plain = request("http://" + lumeq + "/g/1");
    EXPECT_EQ(answers[own], std::optional(true));
    EXPECT_EQ(answers[other_port], std::optional(false));
    EXPECT_EQ(answers[plain], std::optional(false));
    EXPECT_TRUE(platform.questions.empty());
}

TEST_F(DeviceAccessFixture, RequestsWhileTheQuestionIsOpenShareItsAnswer) {
    const std::size_t a = request("https://" + lumeq + "/a");
    const std::size_t b = request("https://" + lumeq + "/b", DeviceRequest::microphone, "page-2");
    const std::size_t other_host = request("https://" + vorrel + "/c");
    ASSERT_EQ(platform.questions.size(), 2u);  // one per host
    platform.questions[0].answer(true);
    EXPECT_EQ(answers[a], std::optional(true));
    EXPECT_EQ(answers[b], std::optional(true));
    EXPECT_EQ(answers[other_host], std::nullopt);
}

// The engine may refuse a leaving page's request itself; whichever comes first, the page that
// went is refused once and never granted by the answer to its question.
TEST_F(DeviceAccessFixture, APageThatGoesIsRefusedAndTheAnswerReachesOnlyThePagesStillThere) {
    const std::size_t gone = request("https://" + lumeq + "/a");
    const std::size_t stays =
        request("https://" + lumeq + "/b", DeviceRequest::microphone, "page-2");
    settle_top_document(app, "main", *url::parse("https://" + lumeq + "/next"));
    EXPECT_EQ(answers[gone], std::optional(false));
    EXPECT_EQ(answers[stays], std::nullopt);
    ASSERT_EQ(platform.questions.size(), 1u);
    platform.questions[0].answer(true);
    EXPECT_EQ(answers[gone], std::optional(false));
    EXPECT_EQ(answers[stays], std::optional(true));
}

TEST_F(DeviceAccessFixture, AClosedDialogDeniesThisTimeAndAsksAgainNextTime) {
    const std::size_t a = request("https://" + lumeq + "/a");
    const std::size_t b = request("https://" + lumeq + "/b");
    platform.questions[0].answer(std::nullopt);
    EXPECT_EQ(answers[a], std::optional(false));
    EXPECT_EQ(answers[b], std::optional(false));
    EXPECT_FALSE(fs::exists(file()));
    request("https://" + lumeq + "/a");
    EXPECT_EQ(platform.questions.size(), 2u);
}

TEST_F(DeviceAccessFixture, ADamagedFileCostsAQuestionNotADevice) {
    const std::vector<std::string> damaged = {"not json", "[]", "{\"microphone\": [true]}",
                                              "{\"microphone\": {\"" + lumeq + "\": \"yes\"}}"};
    for (const std::string& bytes : damaged) {
        fs::create_directories(file().parent_path());
        write_bytes(file(), bytes);
        platform.questions.clear();
        const std::size_t index = request("https://" + lumeq + "/a");
        ASSERT_EQ(platform.questions.size(), 1u) << bytes;
        platform.questions[0].answer(true);
        EXPECT_EQ(answers[index], std::optional(true)) << bytes;
        EXPECT_NE(read_bytes(file()).find("\"" + lumeq + "\": true"), std::string::npos) << bytes;
    }
}

// The folder is chosen once, at start-up, and the answers go where the other files go.
TEST_F(DeviceAccessFixture, AfterStartUpTheAnswersAreKeptInThePlatformsDataFolder) {
    testing::FakePlatform started_platform;
    App started{started_platform, {.data_folder = dir.path() / "started"}};
    std::string error;
    ASSERT_TRUE(setup(started, {}, error)) << error;
    started.facts.data_folder = dir.path() / "elsewhere";
    window_record(started.state, "main").committed = "https://" + lumeq + "/a";
    handle_permission_request(started, "main", DeviceRequest::microphone, [](bool) {});
    ASSERT_EQ(started_platform.questions.size(), 1u);
    started_platform.questions[0].answer(true);
    EXPECT_EQ(read_bytes(dir.path() / "started" / std::string(device_access_file_name)),
              "{\n  \"microphone\": {\n    \"" + lumeq + "\": true\n  }\n}\n");
    EXPECT_FALSE(fs::exists(dir.path() / "elsewhere"));
}

TEST_F(DeviceAccessFixture, WithoutADataFolderTheUserIsAskedEachTime) {
    app.state.data_dir.reset();
    request("https://" + lumeq + "/a");
    platform.questions[0].answer(true);
    const std::size_t again = request("https://" + lumeq + "/a");
    ASSERT_EQ(platform.questions.size(), 2u);
    platform.questions[1].answer(true);
    EXPECT_EQ(answers[again], std::optional(true));
}

}  // namespace
}  // namespace tallowmere
