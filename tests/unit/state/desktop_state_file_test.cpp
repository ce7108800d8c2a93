// The state file: its strict reader, and its writer's layout, string escaping and number form.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "state/desktop_state_file.h"
#include "support/state_test_files.h"

namespace tallowmere {
namespace {

// The reader gives this for numbers too large for a double instead of refusing them.
constexpr double inf = std::numeric_limits<double>::infinity();

// The name becomes part of the test's name, so it may hold only letters, digits and underscores
// and must be unique within its suite. An empty optional means the key is absent or null, which
// the reader does not tell apart.
struct ReadCase {
    std::string name;
    std::string bytes;
    std::optional<std::string> last_url;
    std::optional<double> zoom;
};

// GoogleTest finds this function by the parameter's type and uses it when it describes a case.
// Without it the description would be built from the raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadsValid : public ::testing::TestWithParam<ReadCase> {};

// The record and its zoom are asserted before they are read, as each may be empty. The sign is
// compared separately because -0.0 equals 0.0, so a lost minus would otherwise pass.
TEST_P(ReadsValid, GivesTheRecord) {
    const ReadCase& c = GetParam();
    const std::optional<Persisted> record = parse_persisted(c.bytes);
    ASSERT_TRUE(record.has_value()) << c.bytes;
    EXPECT_EQ(record->last_url, c.last_url);
    ASSERT_EQ(record->zoom.has_value(), c.zoom.has_value());
    if (c.zoom) {
        EXPECT_EQ(*record->zoom, *c.zoom);
        EXPECT_EQ(std::signbit(*record->zoom), std::signbit(*c.zoom));
    }
}

INSTANTIATE_TEST_SUITE_P(
    StateReader, ReadsValid,
    ::testing::Values(
        ReadCase{"written_layout", "{\n  \"lastUrl\": null,\n  \"zoom\": 1.25\n}", {}, 1.25},
        ReadCase{"both", R"({"lastUrl":"https://a.example/x","zoom":0.67})", "https://a.example/x",
                 0.67},
        ReadCase{"any_order", R"({"zoom":2,"lastUrl":"u"})", "u", 2.0},
        ReadCase{"empty_object", "{}", {}, {}},
        ReadCase{"explicit_nulls", R"({"lastUrl":null,"zoom":null})", {}, {}},
        ReadCase{"surrounding_whitespace", " \t\r\n{ \"zoom\" :\t1.5 } \n\r\t ", {}, 1.5},
        ReadCase{"integer_zoom", R"({"zoom":1})", {}, 1.0},
        ReadCase{"negative_integer_zoom", R"({"zoom":-3})", {}, -3.0},
        ReadCase{"negative_zero", R"({"zoom":-0})", {}, -0.0},
        ReadCase{"out_of_range_kept", R"({"zoom":3})", {}, 3.0},
        ReadCase{"exponent_forms", R"({"zoom":15E-1})", {}, 1.5},
        ReadCase{"exponent_plus", R"({"zoom":0.125e+1})", {}, 1.25},
        ReadCase{"overflow_is_infinite", R"({"zoom":1e400})", {}, inf},
        ReadCase{"negative_overflow", R"({"zoom":-1e400})", {}, -inf},
        ReadCase{"overflow_by_digits", "{\"zoom\":1" + std::string(400, '0') + "}", {}, inf},
        ReadCase{"overflow_despite_negative_exponent",
                 "{\"zoom\":1" + std::string(400, '0') + "e-10}",
                 {},
                 inf},
        ReadCase{"underflow_is_zero", R"({"zoom":1e-400})", {}, 0.0},
        ReadCase{"negative_underflow", R"({"zoom":-0.0001e-330})", {}, -0.0},
        ReadCase{"underflow_despite_positive_exponent",
                 "{\"zoom\":0." + std::string(400, '0') + "1e10}",
                 {},
                 0.0},
        ReadCase{"huge_exponent", R"({"zoom":1e99999999999999999999999})", {}, inf},
        ReadCase{"zero_with_huge_exponent", R"({"zoom":0e99999})", {}, 0.0},
        ReadCase{"unknown_keys_any_value",
                 R"({"a":{"b":[1,{"c":null}],"d":"}]"},"t":true,"f":false,"n":null,)"
                 R"("e":[],"o":{},"num":-0.5e10,"s":"\"\\\u00e9","lastUrl":"u","big":1e999})",
                 "u",
                 {}},
        ReadCase{"unknown_key_twice", R"({"x":1,"x":"two","zoom":0.5})", {}, 0.5},
        ReadCase{"escaped_key_is_the_key", R"({"last\u0055rl":"u","zo\u006fm":1.5})", "u", 1.5},
        ReadCase{"string_escapes",
                 R"({"lastUrl":"\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00\u0000"})",
                 std::string("\"\\/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80\0", 15),
                 {}},
        ReadCase{"raw_utf8",
                 "{\"lastUrl\":\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\"}",
                 "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF",
                 {}},
        ReadCase{"array_form", R"(["https://a.example/",1.5])", "https://a.example/", 1.5},
        ReadCase{"array_form_nulls", " [ null , null ] ", {}, {}},
        ReadCase{"array_form_integer", R"([null,2])", {}, 2.0},
        // As deep as the state files' bounds allow, the record's object the first level.
        ReadCase{"deep_unknown_value",
                 "{\"x\":" + std::string(63, '[') + std::string(63, ']') + ",\"zoom\":1}",
                 {},
                 1.0}),
    [](const auto& info) { return info.param.name; });

// No expected values are needed: a refused input gives no record at all, not one with some fields
// filled.
struct RejectCase {
    std::string name;
    std::string bytes;
};

// Keeps descriptions short here too, where one input holds 100000 brackets.
void PrintTo(const RejectCase& c, std::ostream* os) {
    *os << c.name;
}

class RejectsWhole : public ::testing::TestWithParam<RejectCase> {};

// The reader gives no reason for a refusal, so each input should be wrong in one way only; with
// two faults, a case would go on passing after the rule it is named for had stopped working.
TEST_P(RejectsWhole, GivesNothing) {
    EXPECT_FALSE(parse_persisted(GetParam().bytes).has_value()) << GetParam().bytes;
}

INSTANTIATE_TEST_SUITE_P(
    StateReader, RejectsWhole,
    ::testing::Values(
        // Not an object.
        RejectCase{"empty", ""}, RejectCase{"only_whitespace", " \n"}, RejectCase{"null", "null"},
        RejectCase{"number", "1"}, RejectCase{"string", "\"{}\""},
        RejectCase{"byte_order_mark", "\xEF\xBB\xBF{}"}, RejectCase{"other_whitespace", "\f{}"},
        RejectCase{"nbsp", "{}\xC2\xA0"},
        // Trailing text.
        RejectCase{"trailing_word", "{} x"}, RejectCase{"second_object", "{}{}"},
        RejectCase{"trailing_comma", "{},"}, RejectCase{"trailing_nul", std::string("{}\0", 3)},
        // Known keys twice.
        RejectCase{"last_url_twice", R"({"lastUrl":"a","lastUrl":"a"})"},
        RejectCase{"zoom_twice", R"({"zoom":1,"zoom":1})"},
        RejectCase{"null_then_value", R"({"zoom":null,"zoom":1})"},
        RejectCase{"escaped_duplicate", R"({"zoom":1,"\u007aoom":1})"},
        // Wrong types, each costing the valid other field too.
        RejectCase{"zoom_string", R"({"lastUrl":"https://a.example/","zoom":"1.5"})"},
        RejectCase{"zoom_bool", R"({"zoom":true})"}, RejectCase{"zoom_array", R"({"zoom":[1]})"},
        RejectCase{"zoom_object", R"({"zoom":{}})"},
        RejectCase{"last_url_number", R"({"lastUrl":5})"},
        RejectCase{"last_url_bool", R"({"lastUrl":false})"},
        RejectCase{"last_url_array", R"({"lastUrl":["u"]})"},
        // Malformed JSON.
        RejectCase{"unclosed", "{"}, RejectCase{"unclosed_after_member", R"({"zoom":1)"},
        RejectCase{"member_trailing_comma", R"({"zoom":1,})"},
        RejectCase{"missing_colon", R"({"zoom" 1})"}, RejectCase{"single_quotes", "{'zoom':1}"},
        RejectCase{"bare_key", "{zoom:1}"}, RejectCase{"comment", "/**/{}"},
        RejectCase{"leading_zero", R"({"zoom":01})"}, RejectCase{"bare_point", R"({"zoom":1.})"},
        RejectCase{"leading_point", R"({"zoom":.5})"}, RejectCase{"plus_sign", R"({"zoom":+1})"},
        RejectCase{"lone_minus", R"({"zoom":-})"}, RejectCase{"empty_exponent", R"({"zoom":1e})"},
        RejectCase{"nan", R"({"zoom":NaN})"}, RejectCase{"infinity", R"({"zoom":Infinity})"},
        RejectCase{"hex", R"({"zoom":0x1})"}, RejectCase{"literal_prefix", R"({"x":nul})"},
        RejectCase{"literal_suffix", R"({"x":nullx})"},
        RejectCase{"unterminated_string", R"({"lastUrl":"abc})"},
        RejectCase{"raw_tab_in_string", "{\"lastUrl\":\"a\tb\"}"},
        RejectCase{"unknown_escape", R"({"lastUrl":"\x41"})"},
        RejectCase{"short_unicode_escape", R"({"lastUrl":"\u12"})"},
        RejectCase{"lone_high_surrogate", R"({"lastUrl":"\ud800"})"},
        RejectCase{"lone_low_surrogate", R"({"lastUrl":"\udc00"})"},
        RejectCase{"high_then_other", R"({"lastUrl":"\ud800\u0041"})"},
        // Malformed inside a skipped value still rejects.
        RejectCase{"skipped_unbalanced", R"({"x":[1,2},"zoom":1})"},
        RejectCase{"skipped_member_without_value", R"({"x":{"a"}})"},
        RejectCase{"skipped_trailing_comma", R"({"x":[1,]})"},
        RejectCase{"skipped_bad_number", R"({"x":-01})"},
        RejectCase{"skipped_deep_unclosed", "{\"x\":" + std::string(100000, '[') + "}"},
        // Invalid UTF-8, in a known value or a skipped one.
        RejectCase{"invalid_byte", "{\"lastUrl\":\"\xFF\"}"},
        RejectCase{"overlong", "{\"lastUrl\":\"\xC0\xAF\"}"},
        RejectCase{"overlong_three_bytes", "{\"lastUrl\":\"\xE0\x80\xAF\"}"},
        RejectCase{"encoded_surrogate", "{\"lastUrl\":\"\xED\xA0\x80\"}"},
        RejectCase{"past_unicode", "{\"lastUrl\":\"\xF4\x90\x80\x80\"}"},
        RejectCase{"truncated_sequence", "{\"lastUrl\":\"\xE2\x82\"}"},
        RejectCase{"lone_continuation", "{\"lastUrl\":\"\x80\"}"},
        RejectCase{"invalid_in_skipped", "{\"x\":[\"\xFE\"]}"},
        RejectCase{"invalid_in_key", "{\"\xC3\":1}"},
        // The array form takes exactly two values of the record's types.
        RejectCase{"array_empty", "[]"}, RejectCase{"array_one", R"(["u"])"},
        RejectCase{"array_three", R"(["u",1,2])"}, RejectCase{"array_swapped", R"([1,"u"])"},
        RejectCase{"array_zoom_string", R"(["u","1"])"},
        RejectCase{"array_trailing_comma", R"(["u",1,])"}),
    [](const auto& info) { return info.param.name; });

// Builds the expected file from two pieces of JSON text, used unchanged, so strings come with
// their quotes and escapes. The text ends at the brace, with no newline after it.
std::string layout(const std::string& last_url, const std::string& zoom) {
    return "{\n  \"lastUrl\": " + last_url + ",\n  \"zoom\": " + zoom + "\n}";
}

// A file past the bounds reads as no record, whatever it holds; one at the bounds reads.
TEST(StateReader, TakesNoFileBeyondTheSizeAndDepthBounds) {
    using state_testing::nested_arrays, state_testing::padded_to;
    using state_testing::state_file_bytes, state_testing::state_file_depth;
    // The text stops just after the key other; each case adds a value and the closing brace. The
    // location comes first, so a refusal for size or depth also has to discard a field that was
    // already complete.
    const std::string record = R"({"lastUrl":"https://a.test/","zoom":1.5,"other":)";
    // The record's object is the first level.
    const auto nested = [&](std::size_t depth) { return record + nested_arrays(depth - 1) + "}"; };
    // Each bound is tested from both sides, at the limit and one past it, to catch a comparison
    // that is off by one. In the last case the escaped quote keeps the string open: a depth count
    // that took it for the end would see the 100 braces after it as levels and refuse the file.
    struct Case {
        std::string name;
        std::string bytes;
        bool read;
    } cases[] = {
        {"at the size bound", padded_to(record + "0}", state_file_bytes), true},
        {"one byte past it", padded_to(record + "0}", state_file_bytes + 1), false},
        {"50 MiB", padded_to(record + "0}", 50 * state_file_bytes), false},
        {"at the depth bound", nested(state_file_depth), true},
        {"one level deeper", nested(state_file_depth + 1), false},
        {"100000 levels", nested(100000), false},
        {"brackets in a string are no levels",
         record + "\"" + std::string(100, '[') + "\\\"" + std::string(100, '{') + "\"}", true},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_persisted(c.bytes);
        EXPECT_EQ(parsed.has_value(), c.read) << c.name;
        // A refused file has no record to look into. For the others the location shows that the
        // padding or nesting did not disturb the field before it.
        if (parsed) {
            EXPECT_EQ(parsed->last_url, "https://a.test/") << c.name;
        }
    }
}

// A missing value is written as null and its key is never left out, so the file has the same four
// lines whatever is set.
TEST(StateWriter, WritesTheFourLineLayout) {
    EXPECT_EQ(serialize_persisted({}), "{\n  \"lastUrl\": null,\n  \"zoom\": null\n}");
    EXPECT_EQ(serialize_persisted({std::nullopt, 1.25}),
              "{\n  \"lastUrl\": null,\n  \"zoom\": 1.25\n}");
    EXPECT_EQ(serialize_persisted({"https://lumeq.example/a", 1.0}),
              layout("\"https://lumeq.example/a\"", "1.0"));
}

TEST(StateWriter, EscapesStrings) {
    // The written form includes the surrounding quotes, as it is passed to layout unchanged.
    struct Case {
        std::string text;
        std::string written;
    };
    const Case cases[] = {
        {"\"", R"("\"")"},
        {"\\", R"("\\")"},
        {"/", R"("/")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {std::string("\0", 1), R"("\u0000")"},
        {"\x01\x0b\x0e\x1a\x1f", R"("\u0001\u000b\u000e\u001a\u001f")"},
        {" ~\x7f", "\" ~\x7f\""},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
        {"https://a.example/?q=\"x\"&p=a\\b", R"("https://a.example/?q=\"x\"&p=a\\b")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(serialize_persisted({c.text, std::nullopt}), layout(c.written, "null"))
            << c.written;
        // Reading the text back ties writer and reader together: an escape that the reader undid
        // differently would fail here even if it matched the table.
        const auto back = parse_persisted(serialize_persisted({c.text, std::nullopt}));
        ASSERT_TRUE(back.has_value()) << c.written;
        EXPECT_EQ(back->last_url, c.text);
    }
}

// The writer picks the fewest digits that still read back as the same double, so 0.1 stays 0.1 and
// the smallest denormal, about 4.94e-324, is written 5e-324.
TEST(StateWriter, WritesShortestNumbers) {
    struct Case {
        double zoom;
        std::string written;
    };
    // A whole number in plain form gets .0, and the sign of negative zero is kept. Very large and
    // very small values switch to an exponent, written without a plus sign, leading zeros or an
    // added .0: 123456789 is still plain, while 1e16 and 1e-7 are not.
    const Case cases[] = {
        {1.0, "1.0"},
        {2.0, "2.0"},
        {3.0, "3.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {-1.0, "-1.0"},
        {123456789.0, "123456789.0"},
        {1.25, "1.25"},
        {0.67, "0.67"},
        {0.5, "0.5"},
        {0.1, "0.1"},
        {1.1, "1.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {1e300, "1e300"},
        {1e16, "1e16"},
        {1e-7, "1e-7"},
        {1.5e-7, "1.5e-7"},
        {-2.5e-10, "-2.5e-10"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(serialize_persisted({std::nullopt, c.zoom}), layout("null", c.written))
            << c.written;
    }
}

// JSON has no notation for infinity or NaN, and writing one would make the whole file unreadable
// at the next start. The reader does turn 1e400 into infinity, so a loaded record can hold such a
// value; the next save then replaces it with null.
TEST(StateWriter, WritesNullForNonFiniteZoom) {
    for (const double zoom :
         {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(serialize_persisted({std::nullopt, zoom}), layout("null", "null"));
    }
}

// Every finite double comes back with the same bits, whatever form the writer chose for it.
TEST(StateWriter, NumbersReadBackExactly) {
    // The fixed seed repeats the same bit patterns on each run, so a failure can be reproduced.
    std::mt19937_64 bits(20260101);
    std::uniform_real_distribution<double> everyday(0.01, 1e6);
    for (int i = 0; i < 20000; ++i) {
        // Any bit pattern mostly gives exponent forms; the everyday range gives plain ones.
        const double zoom = i % 2 == 0 ? std::bit_cast<double>(bits()) : everyday(bits);
        // A random pattern can have all its exponent bits set, which makes it infinite or NaN.
        // Those are written as null and have no number to read back.
        if (!std::isfinite(zoom)) continue;
        const std::string written = serialize_persisted({std::nullopt, zoom});
        const auto back = parse_persisted(written);
        // ASSERT ends the test at the first bad number, before the empty zoom would be read and
        // without thousands of repeated failures.
        ASSERT_TRUE(back.has_value() && back->zoom.has_value()) << written;
        // Comparing bits is stricter than comparing values, since it also tells -0.0 from 0.0.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(*back->zoom), std::bit_cast<std::uint64_t>(zoom))
            << written;
    }
}

}  // namespace
}  // namespace tallowmere
