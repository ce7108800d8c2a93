#include "url/percent_encoding.h"

#include <array>
#include <cstdint>

namespace tallowmere::url {

namespace {

// The sets as the Standard words them, each built on the one it names.
constexpr bool in_c0_control_set(char32_t c) {
    return c <= 0x1F || c > 0x7E;
}

constexpr bool in_fragment_set(char32_t c) {
    return in_c0_control_set(c) || c == U' ' || c == U'"' || c == U'<' || c == U'>' || c == U'`';
}

constexpr bool in_query_set(char32_t c) {
    return in_c0_control_set(c) || c == U' ' || c == U'"' || c == U'#' || c == U'<' || c == U'>';
}

constexpr bool in_special_query_set(char32_t c) {
    return in_query_set(c) || c == U'\'';
}

constexpr bool in_path_set(char32_t c) {
    return in_query_set(c) || c == U'?' || c == U'^' || c == U'`' || c == U'{' || c == U'}';
}

constexpr bool in_userinfo_set(char32_t c) {
    return in_path_set(c) || c == U'/' || c == U':' || c == U';' || c == U'=' || c == U'@' ||
           (c >= U'[' && c <= U']') || c == U'|';
}

constexpr bool in_component_set(char32_t c) {
    return in_userinfo_set(c) || (c >= U'$' && c <= U'&') || c == U'+' || c == U',';
}

constexpr bool in_form_urlencoded_set(char32_t c) {
    return in_component_set(c) || c == U'!' || (c >= U'\'' && c <= U')') || c == U'~';
}

constexpr bool in_set(char32_t c, PercentEncodeSet set) {
    switch (set) {
        case PercentEncodeSet::C0Control:
            return in_c0_control_set(c);
        case PercentEncodeSet::Fragment:
            return in_fragment_set(c);
        case PercentEncodeSet::Query:
            return in_query_set(c);
        case PercentEncodeSet::SpecialQuery:
            return in_special_query_set(c);
        case PercentEncodeSet::Path:
            return in_path_set(c);
        case PercentEncodeSet::Userinfo:
            return in_userinfo_set(c);
        case PercentEncodeSet::Component:
            return in_component_set(c);
        case PercentEncodeSet::FormUrlencoded:
            return in_form_urlencoded_set(c);
    }
    return true;
}

constexpr std::size_t kSetCount = 8;

// One bit per set for each ASCII byte, so encoding a byte is a table look-up.
constexpr std::array<std::uint8_t, 128> make_ascii_table() {
    std::array<std::uint8_t, 128> table{};
    for (char32_t c = 0; c < 128; ++c) {
        for (std::size_t set = 0; set < kSetCount; ++set) {
            if (in_set(c, static_cast<PercentEncodeSet>(set))) {
                table[c] = static_cast<std::uint8_t>(table[c] | (1u << set));
            }
        }
    }
    return table;
}

constexpr auto kAsciiTable = make_ascii_table();

bool byte_in_set(unsigned char byte, PercentEncodeSet set) {
    // Every byte of a non-ASCII code point's UTF-8 form is encoded.
    if (byte >= 0x80) return true;
    return (kAsciiTable[byte] >> static_cast<unsigned>(set)) & 1u;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return c - 'a' + 10;
}

}  // namespace

bool in_percent_encode_set(char32_t code_point, PercentEncodeSet set) {
    return in_set(code_point, set);
}

void percent_encode_byte(unsigned char byte, std::string& output) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    output.push_back('%');
    output.push_back(kHex[byte >> 4]);
    output.push_back(kHex[byte & 0x0F]);
}

void utf8_percent_encode(std::string_view input, PercentEncodeSet set, std::string& output,
                         bool space_as_plus) {
    for (const char c : input) {
        const auto byte = static_cast<unsigned char>(c);
        if (space_as_plus && byte == 0x20) {
            output.push_back('+');
        } else if (byte_in_set(byte, set)) {
            percent_encode_byte(byte, output);
        } else {
            output.push_back(c);
        }
    }
}

std::string utf8_percent_encode(std::string_view input, PercentEncodeSet set) {
    std::string output;
    output.reserve(input.size());
    utf8_percent_encode(input, set, output);
    return output;
}

std::string percent_decode(std::string_view input) {
    std::string output;
    output.reserve(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (input[i] == '%' && i + 2 < input.size() && is_ascii_hex_digit(input[i + 1]) &&
            is_ascii_hex_digit(input[i + 2])) {
            output.push_back(
                static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2])));
            i += 2;
        } else {
            output.push_back(input[i]);
        }
    }
    return output;
}

bool is_ascii_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

}  // namespace tallowmere::url
