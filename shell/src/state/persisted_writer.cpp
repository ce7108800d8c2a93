// The writer of the state file: always the same four lines, so the file reads the same whichever
// run wrote it.
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "state/persisted.h"

namespace tallowmere {
namespace {

void append_json_string(std::string& out, std::string_view text) {
    // The characters with a short escape, and the letter each is written with.
    constexpr std::string_view short_escaped = "\"\\\b\t\n\f\r";
    constexpr std::string_view short_escape_letters = "\"\\btnfr";
    constexpr std::string_view hex = "0123456789abcdef";
    out += '"';
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const auto short_escape = short_escaped.find(ch);
        if (short_escape != std::string_view::npos) {
            out += '\\';
            out += short_escape_letters[short_escape];
        } else if (c < 0x20) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += ch;
        }
    }
    out += '"';
}

// The shortest digits that read back as the same double.  A plain whole number gets ".0" so it
// reads as a factor, not a count; an exponent form is already read as a float by every JSON
// reader, so it is only tidied (no plus sign, no leading zeros in the exponent: 1e300, 1e-7).
void append_json_number(std::string& out, double value) {
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    const std::string_view text(buffer.data(),
                                static_cast<std::size_t>(result.ptr - buffer.data()));
    const auto e = text.find('e');
    if (e == std::string_view::npos) {
        out += text;
        if (text.find('.') == std::string_view::npos) out += ".0";
        return;
    }
    out += text.substr(0, e + 1);
    std::string_view exponent = text.substr(e + 1);
    if (exponent.front() == '-') {
        out += '-';
        exponent.remove_prefix(1);
    } else if (exponent.front() == '+') {
        exponent.remove_prefix(1);
    }
    while (exponent.size() > 1 && exponent.front() == '0') exponent.remove_prefix(1);
    out += exponent;
}

}  // namespace

std::string serialize_persisted(const Persisted& record) {
    std::string out = "{\n  \"lastUrl\": ";
    if (record.last_url) {
        append_json_string(out, *record.last_url);
    } else {
        out += "null";
    }
    out += ",\n  \"zoom\": ";
    if (record.zoom && std::isfinite(*record.zoom)) {
        append_json_number(out, *record.zoom);
    } else {
        out += "null";
    }
    out += "\n}";
    return out;
}

}  // namespace tallowmere
