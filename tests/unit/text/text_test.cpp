// The character helpers under the URL parser, the policy and the state reader: ASCII classes
// and case that never touch non-ASCII bytes, and UTF-8 steps that split ill-formed input the
// way the Encoding Standard's decoder does.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "text/ascii.h"
#include "text/utf8.h"

namespace tallowmere::text {
namespace {

TEST(TextAscii, ClassesStopAtTheRangeEdges) {
    // The neighbours of each range, and bytes and markers that are not ASCII at all.
    for (const char c : std::string_view("/:@[`{")) {
        SCOPED_TRACE(std::string(1, c));
        EXPECT_FALSE(is_ascii_alphanumeric(c));
        EXPECT_FALSE(is_ascii_hex_digit(c));
    }
    EXPECT_TRUE(is_ascii_hex_digit('F'));
    EXPECT_FALSE(is_ascii_hex_digit('G'));
    EXPECT_TRUE(is_ascii_hex_digit('f'));
    EXPECT_FALSE(is_ascii_hex_digit('g'));
    for (const char32_t c : {char32_t{0xC1}, char32_t{0xFF10}, U'\uFF21'}) {
        EXPECT_FALSE(is_ascii(c));
        EXPECT_FALSE(is_ascii_alphanumeric(c));
    }
    // A byte of a UTF-8 sequence in a signed char, and the parsers' end of input.
    for (const int c : {static_cast<int>('\xC3'), -1}) {
        SCOPED_TRACE(c);
        EXPECT_FALSE(is_ascii(static_cast<char32_t>(c)));
        EXPECT_FALSE(is_ascii_alpha(static_cast<char32_t>(c)));
        EXPECT_FALSE(is_c0_control_or_space(static_cast<char32_t>(c)));
        EXPECT_EQ(hex_digit_value(static_cast<char32_t>(c)), -1);
    }
    EXPECT_TRUE(is_c0_control(0x1F));
    EXPECT_FALSE(is_c0_control(U' '));
    EXPECT_TRUE(is_c0_control_or_space(U' '));
    EXPECT_FALSE(is_c0_control_or_space(0x7F));
    EXPECT_TRUE(is_ascii_whitespace(U'\f'));
    EXPECT_FALSE(is_ascii_tab_or_newline(U'\f'));
    EXPECT_FALSE(is_ascii_whitespace(0x0B));
}

TEST(TextAscii, HexDigitValues) {
    const std::string_view digits = "0123456789abcdef";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        EXPECT_EQ(hex_digit_value(digits[i]), static_cast<int>(i));
        EXPECT_EQ(hex_digit_value(ascii_lowercase(std::string(1, digits[i]))[0]),
                  static_cast<int>(i));
    }
    EXPECT_EQ(hex_digit_value('A'), 10);
    EXPECT_EQ(hex_digit_value('F'), 15);
    for (const char c : std::string_view("/:@G`g ")) EXPECT_EQ(hex_digit_value(c), -1);
}

TEST(TextAscii, CaseChangesOnlyAsciiLetters) {
    EXPECT_EQ(ascii_lowercase("Ex-AMPLE.Org:80/@[Z]"), "ex-ample.org:80/@[z]");
    // "ÉTÉ" in UTF-8 keeps its bytes; only the ASCII "T" changes.
    EXPECT_EQ(ascii_lowercase("\xC3\x89T\xC3\x89"), "\xC3\x89t\xC3\x89");
    EXPECT_EQ(ascii_lowercase('\xC9'), '\xC9');

    EXPECT_TRUE(ascii_case_insensitive_equal("%2E%2e", "%2e%2E"));
    EXPECT_TRUE(ascii_case_insensitive_equal("", ""));
    EXPECT_FALSE(ascii_case_insensitive_equal("%2e", "%2e."));
    EXPECT_FALSE(ascii_case_insensitive_equal("\xC3\x89", "\xC3\xA9"));  // É and é
    EXPECT_FALSE(ascii_case_insensitive_equal("@", "`"));  // one bit apart, but not letters

    EXPECT_TRUE(is_ascii_string("plain \x7F text"));
    EXPECT_TRUE(is_ascii_string(""));
    EXPECT_FALSE(is_ascii_string("caf\xC3\xA9"));
}

struct Step {
    char32_t code_point;
    bool well_formed;
    std::size_t size;
};

std::vector<Step> forward_steps(std::string_view bytes) {
    std::vector<Step> steps;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto step = next_code_point(bytes, at);
        steps.push_back({step.code_point, step.well_formed, step.boundary - at});
        at = step.boundary;
    }
    return steps;
}

std::vector<Step> backward_steps(std::string_view bytes) {
    std::vector<Step> steps;
    for (std::size_t at = bytes.size(); at > 0;) {
        const auto step = previous_code_point(bytes, at);
        steps.insert(steps.begin(), {step.code_point, step.well_formed, at - step.boundary});
        at = step.boundary;
    }
    return steps;
}

bool operator==(const Step& a, const Step& b) {
    return a.code_point == b.code_point && a.well_formed == b.well_formed && a.size == b.size;
}

void PrintTo(const Step& step, std::ostream* os) {
    *os << "{U+" << std::hex << static_cast<unsigned>(step.code_point) << std::dec
        << (step.well_formed ? "" : " ill-formed") << ", " << step.size << " bytes}";
}

constexpr Step bad(std::size_t size) {
    return {replacement_character, false, size};
}

struct StepCase {
    std::string_view bytes;
    std::vector<Step> forward;
};

TEST(TextUtf8, StepsOverMaximalSubparts) {
    const StepCase cases[] = {
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         {{U'a', true, 1}, {U'\u00E9', true, 2}, {U'\u20AC', true, 3}, {U'\U0001F600', true, 4}}},
        // A lone trail byte, and a lead byte with nothing after it.
        {"\x80"
         "a\xC3",
         {bad(1), {U'a', true, 1}, bad(1)}},
        // A truncated sequence is one error, however many of its bytes are there.
        {"\xE2\x82"
         "a",
         {bad(2), {U'a', true, 1}}},
        {"\xF0\x9F\x98", {bad(3)}},
        // Overlong forms, surrogates and values past U+10FFFF fail at their second byte, so each
        // byte is an error of its own.
        {"\xC0\x80", {bad(1), bad(1)}},
        {"\xE0\x80\xAF", {bad(1), bad(1), bad(1)}},
        {"\xED\xA0\x80", {bad(1), bad(1), bad(1)}},
        {"\xF4\x90\x80\x80", {bad(1), bad(1), bad(1), bad(1)}},
        {"\xFF", {bad(1)}},
        // The largest scalar value, and the last code points before the gaps.
        {"\xF4\x8F\xBF\xBF\xED\x9F\xBF", {{0x10FFFF, true, 4}, {0xD7FF, true, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
        EXPECT_EQ(forward_steps(c.bytes), c.forward);
    }
}

TEST(TextUtf8, StepsBackOverWellFormedText) {
    // Backward steps see the same code points in well-formed text, also behind a prefix longer
    // than any sequence.
    for (const std::string_view bytes :
         {std::string_view("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"),
          std::string_view("prefix\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF")}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(bytes)));
        EXPECT_EQ(backward_steps(bytes), forward_steps(bytes));
    }
}

TEST(TextUtf8, StepsBackOverIllFormedText) {
    // ICU's backward rule: a sequence cut short counts as one error, anything else it cannot
    // read takes one byte.
    EXPECT_EQ(backward_steps("a\xE2\x82"), (std::vector<Step>{{U'a', true, 1}, bad(2)}));
    EXPECT_EQ(backward_steps("\x80\x80\x80\x80\x80"),
              (std::vector<Step>{bad(1), bad(1), bad(1), bad(1), bad(1)}));
    EXPECT_EQ(backward_steps("\xC3\xA9\x80"), (std::vector<Step>{{U'\u00E9', true, 2}, bad(1)}));
}

TEST(TextUtf8, EncodesScalarValuesAndReplacesTheRest) {
    const char32_t scalar_values[] = {0,      0x7F,   0x80,   0x7FF,   0x800,
                                      0xD7FF, 0xE000, 0xFFFF, 0x10000, 0x10FFFF};
    for (const char32_t code_point : scalar_values) {
        SCOPED_TRACE(static_cast<unsigned>(code_point));
        std::string bytes;
        append_utf8(bytes, code_point);
        EXPECT_EQ(forward_steps(bytes), (std::vector<Step>{{code_point, true, bytes.size()}}));
    }
    for (const char32_t not_scalar : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
        std::string bytes = "x";
        append_utf8(bytes, not_scalar);
        EXPECT_EQ(bytes, "x\xEF\xBF\xBD");
    }
}

TEST(TextUtf8, ScalarValueStrings) {
    struct Case {
        std::string_view bytes;
        bool valid;
        std::string_view scalar_values;
    };
    const Case cases[] = {
        {"", true, ""},
        {std::string_view("a\0b", 3), true, std::string_view("a\0b", 3)},
        {"caf\xC3\xA9", true, "caf\xC3\xA9"},
        {"a\xFF"
         "b",
         false,
         "a\xEF\xBF\xBD"
         "b"},
        // One replacement per maximal subpart: the cut-short sequence gives one, the overlong
        // pair two.
        {"\xF0\x9F\x98"
         "x\xC0\xAF",
         false, "\xEF\xBF\xBDx\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xEF\xBB\xBF"
         "bom",
         true,
         "\xEF\xBB\xBF"
         "bom"},  // a BOM is just a code point
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
        EXPECT_EQ(is_valid_utf8(c.bytes), c.valid);
        EXPECT_EQ(to_scalar_value_string(c.bytes), c.scalar_values);
    }
}

}  // namespace
}  // namespace tallowmere::text
