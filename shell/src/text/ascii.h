// ASCII code points and strings as the Infra Standard defines them: classes, hex digits, and
// case mapping and comparison that leave everything outside ASCII alone.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace tallowmere::text {

// The classes take a code point, and a char or a parser's end-of-input -1 converts to one: a
// byte of 0x80 or more lands above U+007F whether char is signed or not, and -1 lands far above
// it, so neither is in any ASCII class.
constexpr bool is_ascii(char32_t c) {
    return c <= 0x7F;
}
constexpr bool is_ascii_digit(char32_t c) {
    return c >= U'0' && c <= U'9';
}
constexpr bool is_ascii_upper_alpha(char32_t c) {
    return c >= U'A' && c <= U'Z';
}
constexpr bool is_ascii_lower_alpha(char32_t c) {
    return c >= U'a' && c <= U'z';
}
constexpr bool is_ascii_alpha(char32_t c) {
    return is_ascii_upper_alpha(c) || is_ascii_lower_alpha(c);
}
constexpr bool is_ascii_alphanumeric(char32_t c) {
    return is_ascii_digit(c) || is_ascii_alpha(c);
}
constexpr bool is_ascii_hex_digit(char32_t c) {
    return is_ascii_digit(c) || (c >= U'A' && c <= U'F') || (c >= U'a' && c <= U'f');
}
constexpr bool is_c0_control(char32_t c) {
    return c <= 0x1F;
}
constexpr bool is_c0_control_or_space(char32_t c) {
    return is_c0_control(c) || c == U' ';
}
constexpr bool is_ascii_tab_or_newline(char32_t c) {
    return c == U'\t' || c == U'\n' || c == U'\r';
}
constexpr bool is_ascii_whitespace(char32_t c) {
    return c == U'\t' || c == U'\n' || c == U'\f' || c == U'\r' || c == U' ';
}

// The value of an ASCII hex digit; -1 for any other code point.
constexpr int hex_digit_value(char32_t c) {
    if (is_ascii_digit(c)) return static_cast<int>(c - U'0');
    if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
    if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
    return -1;
}

constexpr char ascii_lowercase(char c) {
    return is_ascii_upper_alpha(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only A-Z change, so UTF-8 text stays valid and the result never depends on a locale.
inline std::string ascii_lowercase(std::string_view text) {
    std::string output(text);
    for (char& c : output) c = ascii_lowercase(c);
    return output;
}

constexpr bool is_ascii_string(std::string_view text) {
    return std::ranges::all_of(text, [](const char c) { return is_ascii(c); });
}

constexpr bool ascii_case_insensitive_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lowercase(a[i]) != ascii_lowercase(b[i])) return false;
    }
    return true;
}

}  // namespace tallowmere::text
