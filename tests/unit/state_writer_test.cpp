// The writer of the state file: its layout, its string escaping and its number form.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "state/persisted.h"

namespace tallowmere {
namespace {

// Both arguments are JSON text already, so a string brings its own quotes and a missing value is
// the word null. No newline follows the closing brace.
std::string layout(const std::string& last_url, const std::string& zoom) {
    return "{\n  \"lastUrl\": " + last_url + ",\n  \"zoom\": " + zoom + "\n}";
}

TEST(StateWriter, WritesTheFourLineLayout) {
    EXPECT_EQ(serialize_persisted({}), "{\n  \"lastUrl\": null,\n  \"zoom\": null\n}");
    EXPECT_EQ(serialize_persisted({std::nullopt, 1.25}),
              "{\n  \"lastUrl\": null,\n  \"zoom\": 1.25\n}");
    EXPECT_EQ(serialize_persisted({"https://lumeq.example/a", 1.0}),
              layout("\"https://lumeq.example/a\"", "1.0"));
}

TEST(StateWriter, EscapesStrings) {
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
        // The escaped text must also read back to the same bytes, the embedded NUL included.
        const auto back = parse_persisted(serialize_persisted({c.text, std::nullopt}));
        ASSERT_TRUE(back.has_value()) << c.written;
        EXPECT_EQ(back->last_url, c.text);
    }
}

TEST(StateWriter, WritesShortestNumbers) {
    struct Case {
        double zoom;
        std::string written;
    };
    // Whole numbers keep a \".0\", and exponents carry no plus sign or padding zeros. The digits
    // are the fewest that read back to the same double, so 0.1 stays \"0.1\" and a third gets
    // sixteen digits.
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

// JSON has no form for infinity or NaN, so writing them as numbers would make the whole file
// unreadable.
TEST(StateWriter, WritesNullForNonFiniteZoom) {
    for (const double zoom :
         {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(serialize_persisted({std::nullopt, zoom}), layout("null", "null"));
    }
}

// Every finite double comes back with the same bits, whatever form the writer chose for it.
TEST(StateWriter, NumbersReadBackExactly) {
    // The fixed seed gives the same bit patterns on each run, so a failure can be repeated. The
    // one engine feeds both kinds of number.
    std::mt19937_64 bits(20260101);
    std::uniform_real_distribution<double> everyday(0.01, 1e6);
    for (int i = 0; i < 20000; ++i) {
        // Any bit pattern mostly gives exponent forms; the everyday range gives plain ones.
        const double zoom = i % 2 == 0 ? std::bit_cast<double>(bits()) : everyday(bits);
        // A pattern whose eleven exponent bits are all set is infinite or NaN, about one in 2048;
        // those are written as null and have no number to compare.
        if (!std::isfinite(zoom)) continue;
        const std::string written = serialize_persisted({std::nullopt, zoom});
        const auto back = parse_persisted(written);
        ASSERT_TRUE(back.has_value() && back->zoom.has_value()) << written;
        // Bits are compared because == calls 0.0 and -0.0 equal and would miss a lost sign.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(*back->zoom), std::bit_cast<std::uint64_t>(zoom))
            << written;
    }
}

}  // namespace
}  // namespace tallowmere
