#include "url/percent_encoding.h"

#include <array>
#include <cstdint>

#include "text/ascii.h"

namespace tallowmere::url {

namespace {

// The sets as the Standard words them, each built on the one it names.

// https://url.spec.whatwg.org/#c0-control-percent-encode-set
constexpr bool in_c0_control_set(char32_t c) {
    return c <= 0x1F || c > 0x7E;
}

// https://url.spec.whatwg.org/#fragment-percent-encode-set
constexpr bool in_fragment_set(char32_t c) {
    return in_c0_control_set(c) || c == U' ' || c == U'"' || c == U'<' || c == U'>' || c == U'`';
}

// https://url.spec.whatwg.org/#query-percent-encode-set
constexpr bool in_query_set(char32_t c) {
    return in_c0_control_set(c) || c == U' ' || c == U'"' || c == U'#' || c == U'<' || c == U'>';
}

// https://url.spec.whatwg.org/#special-query-percent-encode-set
constexpr bool in_special_query_set(char32_t c) {
    return in_query_set(c) || c == U'\'';
}

// https://url.spec.whatwg.org/#path-percent-encode-set
constexpr bool in_path_set(char32_t c) {
    return in_query_set(c) || c == U'?' || c == U'^' || c == U'`' || c == U'{' || c == U'}';
}

// https://url.spec.whatwg.org/#userinfo-percent-encode-set
constexpr bool in_userinfo_set(char32_t c) {
    return in_path_set(c) || c == U'/' || c == U':' || c == U';' || c == U'=' || c == U'@' ||
           (c >= U'[' && c <= U']') || c == U'|';
}

// https://url.spec.whatwg.org/#component-percent-encode-set
constexpr bool in_component_set(char32_t c) {
    return in_userinfo_set(c) || (c >= U'$' && c <= U'&') || c == U'+' || c == U',';
}

// https://url.spec.whatwg.org/#application-x-www-form-urlencoded-percent-encode-set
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

constexpr std::size_t set_count = 8;

// One bit per set for each ASCII byte, so encoding a byte is a table look-up.
constexpr std::array<std::uint8_t, 128> make_ascii_table() {
    std::array<std::uint8_t, 128> table{};
    for (char32_t c = 0; c < 128; ++c) {
        for (std::size_t set = 0; set < set_count; ++set) {
            if (in_set(c, static_cast<PercentEncodeSet>(set))) {
                table[c] = static_cast<std::uint8_t>(table[c] | (1U << set));
            }
        }
    }
    return table;
}

constexpr auto ascii_table = make_ascii_table();

bool byte_in_set(unsigned char byte, PercentEncodeSet set) {
    // Every byte of a non-ASCII code point's UTF-8 form is encoded.
    if (byte >= 0x80) return true;
    return ((ascii_table[byte] >> static_cast<unsigned>(set)) & 1U) != 0;
}

}  // namespace

bool in_percent_encode_set(char32_t code_point, PercentEncodeSet set) {
    return in_set(code_point, set);
}

// https://url.spec.whatwg.org/#percent-encode
void percent_encode_byte(unsigned char byte, std::string& output) {
    static constexpr char hex_digits[] = "0123456789ABCDEF";
    output.push_back('%');
    output.push_back(hex_digits[byte >> 4]);
    output.push_back(hex_digits[byte & 0x0F]);
}

// https://url.spec.whatwg.org/#string-utf-8-percent-encode, which is
// https://url.spec.whatwg.org/#string-percent-encode-after-encoding with UTF-8.  The input is
// already UTF-8, so steps 3 to 7.2 (encoding, and the error that only other encodings raise)
// come down to reading its bytes.
void utf8_percent_encode(std::string_view input, PercentEncodeSet set, std::string& output,
                         bool space_as_plus) {
    // 7.3.
    for (const char c : input) {
        const auto byte = static_cast<unsigned char>(c);
        if (space_as_plus && byte == 0x20) {
            // 7.3.1.
            output.push_back('+');
        } else if (byte_in_set(byte, set)) {
            // 7.3.5.
            percent_encode_byte(byte, output);
        } else {
            // 7.3.4.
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

// https://url.spec.whatwg.org/#string-percent-decode: the input is already UTF-8 (its step 1),
// so this is https://url.spec.whatwg.org/#percent-decode of its bytes.
std::string percent_decode(std::string_view input) {
    // 1.
    std::string output;
    output.reserve(input.size());
    // 2.
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (input[i] == '%' && i + 2 < input.size() && text::is_ascii_hex_digit(input[i + 1]) &&
            text::is_ascii_hex_digit(input[i + 2])) {
            // 2.3.1., 2.3.2.
            output.push_back(static_cast<char>(text::hex_digit_value(input[i + 1]) * 16 +
                                               text::hex_digit_value(input[i + 2])));
            // 2.3.3.
            i += 2;
        } else {
            // 2.1., 2.2.
            output.push_back(input[i]);
        }
    }
    // 3.
    return output;
}

}  // namespace tallowmere::url
