// The device answers' file: what reads as an answer, the bounds of what is read, and that a
// write holds the answers alone.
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

// A file past the bounds holds no answers, whatever it holds; one at the bounds reads.
TEST(DeviceAccessFile, ReaderTakesNoFileBeyondTheSizeAndDepthBounds) {
    using state_testing::nested_arrays, state_testing::padded_to;
    using state_testing::state_file_bytes, state_testing::state_file_depth;
    const std::string answers = R"({"microphone":{"a.test":true},"other":)";
    // The file's object is the first level.
    const auto nested = [&](std::size_t depth) { return answers + nested_arrays(depth - 1) + "}"; };
    struct Case {
        std::string name;
        std::string bytes;
        bool read;
    } cases[] = {
        {"at the size bound", padded_to(answers + "0}", state_file_bytes), true},
        {"one byte past it", padded_to(answers + "0}", state_file_bytes + 1), false},
        {"50 MiB", padded_to(answers + "0}", 50 * state_file_bytes), false},
        {"at the depth bound", nested(state_file_depth), true},
        {"one level deeper", nested(state_file_depth + 1), false},
        {"100000 levels", nested(100000), false},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_device_answers(c.bytes);
        EXPECT_EQ(parsed.has_value(), c.read) << c.name;
        if (parsed) {
            EXPECT_EQ(parsed->microphone, (Answers{{"a.test", true}})) << c.name;
        }
    }
}

// A write holds the answers alone: whatever else the file held (other keys, entries under
// "microphone" that are no yes or no) is not carried along.
TEST(DeviceAccessFile, AWriteHoldsTheAnswersAlone) {
    const std::string only_b = "{\n  \"microphone\": {\n    \"b.test\": true\n  }\n}\n";
    struct Case {
        std::string before;
        std::string after;  // once b.test's answer is set to true
    } cases[] = {
        {"", only_b},
        {R"({"camera":{"a.test":false},"microphone":{"a.test":false,"c.test":"maybe"}})",
         "{\n  \"microphone\": {\n    \"a.test\": false,\n    \"b.test\": true\n  }\n}\n"},
        {R"({"microphone":[true],"version":2})", only_b},
        {R"({"microphone":{"b.test":false}})", only_b},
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
