// The device answers' file: what reads as an answer, and that a write changes the answers alone.
#include "state/device_access_file.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/state_test_files.h"
#include "support/temp_dir.h"

namespace tallowmere {
namespace {

using Answers = std::map<std::string, bool, std::less<>>;

TEST(DeviceAccessFile, OnlyYesOrNoUnderMicrophoneReadsAsAnAnswer) {
    struct Case {
        std::string text;
        std::optional<Answers> answers;  // nothing: the file is damaged
    } cases[] = {
        {R"({"microphone":{"a.test":true,"b.test":false}})",
         Answers{{"a.test", true}, {"b.test", false}}},
        {R"({"microphone":{"a.test":"yes","b.test":1,"c.test":null,"d.test":true}})",
         Answers{{"d.test", true}}},
        {R"({"microphone":[true]})", Answers{}},
        {R"({"camera":{"a.test":true}})", Answers{}},
        {R"({})", Answers{}},
        {R"([])", std::nullopt},
        {R"("microphone")", std::nullopt},
        {R"({"microphone":{"a.test":true})", std::nullopt},
        {"not json", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_device_answers(c.text);
        ASSERT_EQ(parsed.has_value(), c.answers.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->microphone, *c.answers) << c.text;
        }
    }
}

TEST(DeviceAccessFile, AWriteKeepsWhateverElseTheFileHolds) {
    struct Case {
        std::string before;
        std::string after;  // once b.test's answer is set to true
    } cases[] = {
        {"", "{\n  \"microphone\": {\n    \"b.test\": true\n  }\n}\n"},
        {R"({"camera":{"a.test":false},"microphone":{"a.test":false,"c.test":"maybe"}})",
         "{\n  \"camera\": {\n    \"a.test\": false\n  },\n  \"microphone\": {\n    \"a.test\": "
         "false,\n    \"b.test\": true,\n    \"c.test\": \"maybe\"\n  }\n}\n"},
        {R"({"microphone":[true],"version":2})",
         "{\n  \"microphone\": {\n    \"b.test\": true\n  },\n  \"version\": 2\n}\n"},
        {R"({"microphone":{"b.test":false}})",
         "{\n  \"microphone\": {\n    \"b.test\": true\n  }\n}\n"},
    };
    for (const auto& c : cases) {
        DeviceAnswers answers = parse_device_answers(c.before).value_or(DeviceAnswers{});
        answers.microphone["b.test"] = true;
        EXPECT_EQ(serialize_device_answers(answers), c.after) << c.before;
    }
}

TEST(DeviceAccessFile, AMissingOrDamagedFileLoadsAsNoAnswersAndASaveLoadsBack) {
    testing::TempDir dir;
    const auto file = dir.path() / "data" / std::string(device_access_file_name);
    EXPECT_TRUE(load_device_answers(file).microphone.empty());
    std::filesystem::create_directories(file.parent_path());
    state_testing::write_bytes(file, "{\"microphone\": {\"a.test\": true}");
    EXPECT_TRUE(load_device_answers(file).microphone.empty());

    DeviceAnswers answers;
    answers.microphone = {{"a.test", true}, {"b.test", false}};
    ASSERT_TRUE(save_device_answers(file, answers));
    EXPECT_EQ(load_device_answers(file).microphone, answers.microphone);
}

}  // namespace
}  // namespace tallowmere
