// The state file "desktop-state.json": its strict reader, its fixed-layout writer, and loading
// and saving it whole.
//
// A reader of its own rather than a general JSON library, because the record's rules are stricter
// and looser than a general parser in exactly the places that matter here: a known key given twice
// must be an error (general parsers keep the last one silently), a byte order mark is not
// whitespace, and a number too large for a double is still a number (general parsers reject it,
// which would reject the whole file even when the number sits under a key we skip).
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "state/desktop_state_file.h"
#include "state/file_replace.h"
#include "state/state_file_limits.h"
#include "text/ascii.h"
#include "text/utf8.h"

namespace tallowmere {
namespace {

constexpr std::string_view last_url_key = "lastUrl";
constexpr std::string_view zoom_key = "zoom";

struct Cursor {
    std::string_view text;
    std::size_t pos = 0;

    bool at_end() const { return pos >= text.size(); }
    unsigned char peek() const { return at_end() ? 0 : static_cast<unsigned char>(text[pos]); }
};

void skip_whitespace(Cursor& in) {
    while (!in.at_end()) {
        const unsigned char c = in.peek();
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
        ++in.pos;
    }
}

bool consume(Cursor& in, char expected) {
    if (in.at_end() || in.text[in.pos] != expected) return false;
    ++in.pos;
    return true;
}

bool consume_literal(Cursor& in, std::string_view literal) {
    if (in.text.substr(in.pos, literal.size()) != literal) return false;
    in.pos += literal.size();
    return true;
}

bool read_hex4(Cursor& in, std::uint32_t& unit) {
    if (in.text.size() - in.pos < 4) return false;
    unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = text::hex_digit_value(in.peek());
        if (digit < 0) return false;
        unit = unit * 16 + static_cast<std::uint32_t>(digit);
        ++in.pos;
    }
    return true;
}

// The escape after a backslash; a \u escape of a surrogate must be a complete pair.
bool read_escape(Cursor& in, std::string& out) {
    if (in.at_end()) return false;
    const unsigned char c = in.peek();
    ++in.pos;
    if (c != 'u') {
        constexpr std::string_view letters = "\"\\/bfnrt";
        constexpr std::string_view meanings = "\"\\/\b\f\n\r\t";
        const auto at = letters.find(static_cast<char>(c));
        if (at == std::string_view::npos) return false;
        out += meanings[at];
        return true;
    }
    std::uint32_t unit = 0;
    if (!read_hex4(in, unit)) return false;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        std::uint32_t low = 0;
        if (!consume(in, '\\') || !consume(in, 'u') || !read_hex4(in, low)) return false;
        if (low < 0xDC00 || low > 0xDFFF) return false;
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    text::append_utf8(out, static_cast<char32_t>(unit));
    return true;
}

// One well-formed UTF-8 sequence starting with a byte of 0x80 or more, copied to out.  ICU
// rejects overlong forms, encoded surrogates and code points past U+10FFFF.
bool read_utf8_sequence(Cursor& in, std::string& out) {
    const text::Utf8Step step = text::next_code_point(in.text, in.pos);
    if (!step.well_formed) return false;
    out.append(in.text.substr(in.pos, step.boundary - in.pos));
    in.pos = step.boundary;
    return true;
}

// A JSON string, the cursor on its opening quotation mark; out receives the decoded text.
bool read_string(Cursor& in, std::string& out) {
    if (!consume(in, '"')) return false;
    out.clear();
    while (!in.at_end()) {
        const unsigned char c = in.peek();
        if (c == '"') {
            ++in.pos;
            return true;
        }
        if (c < 0x20) return false;
        if (c == '\\') {
            ++in.pos;
            if (!read_escape(in, out)) return false;
        } else if (c >= 0x80) {
            if (!read_utf8_sequence(in, out)) return false;
        } else {
            out += static_cast<char>(c);
            ++in.pos;
        }
    }
    return false;
}

// Decides the direction of a number the double cannot hold: its decimal magnitude is far above
// one (it overflowed) or far below (it underflowed), so the sign of a rough exponent suffices.
bool overflows(std::string_view number) {
    std::size_t i = number[0] == '-' ? 1 : 0;
    long long magnitude = 0;
    bool seen_nonzero = false;
    long long leading_fraction_zeros = 0;
    for (; i < number.size() && text::is_ascii_digit(number[i]); ++i) {
        if (number[i] != '0') seen_nonzero = true;
        if (seen_nonzero) ++magnitude;
    }
    if (i < number.size() && number[i] == '.') {
        for (++i; i < number.size() && text::is_ascii_digit(number[i]); ++i) {
            if (seen_nonzero) continue;
            if (number[i] != '0') {
                seen_nonzero = true;
            } else {
                ++leading_fraction_zeros;
            }
        }
    }
    if (magnitude == 0) magnitude = -leading_fraction_zeros;
    long long exponent = 0;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        const bool negative = number[i] == '-';
        if (number[i] == '-' || number[i] == '+') ++i;
        constexpr long long cap = 1'000'000'000;
        for (; i < number.size(); ++i) {
            if (exponent < cap) exponent = exponent * 10 + (number[i] - '0');
        }
        if (negative) exponent = -exponent;
    }
    return magnitude + exponent > 0;
}

// A JSON number, by the JSON grammar, read as the nearest double.  A magnitude too large for a
// double reads as infinity and one too small as zero, so that any number the grammar allows is a
// number here.
bool read_number(Cursor& in, double& value) {
    const std::size_t start = in.pos;
    consume(in, '-');
    if (consume(in, '0')) {
        // JSON allows no leading zeros, so a digit may not follow.
    } else if (text::is_ascii_digit(in.peek())) {
        while (text::is_ascii_digit(in.peek())) ++in.pos;
    } else {
        return false;
    }
    if (consume(in, '.')) {
        if (!text::is_ascii_digit(in.peek())) return false;
        while (text::is_ascii_digit(in.peek())) ++in.pos;
    }
    if (in.peek() == 'e' || in.peek() == 'E') {
        ++in.pos;
        if (in.peek() == '+' || in.peek() == '-') ++in.pos;
        if (!text::is_ascii_digit(in.peek())) return false;
        while (text::is_ascii_digit(in.peek())) ++in.pos;
    }
    const std::string_view number = in.text.substr(start, in.pos - start);
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        const bool negative = number[0] == '-';
        const double magnitude = overflows(number) ? std::numeric_limits<double>::infinity() : 0.0;
        value = negative ? -magnitude : magnitude;
        return true;
    }
    return result.ec == std::errc() && result.ptr == number.data() + number.size();
}

bool read_scalar(Cursor& in) {
    const unsigned char c = in.peek();
    if (c == '"') {
        std::string ignored;
        return read_string(in, ignored);
    }
    if (c == '-' || text::is_ascii_digit(c)) {
        double ignored = 0;
        return read_number(in, ignored);
    }
    return consume_literal(in, "null") || consume_literal(in, "true") ||
           consume_literal(in, "false");
}

// Reads past one JSON value of any shape and depth, checking only that it is well formed.  It
// keeps its own stack of open containers, so deep nesting costs memory, not the call stack.
bool skip_value(Cursor& in) {
    std::vector<char> open;
    std::string key;
    for (;;) {
        // A value starts here.
        skip_whitespace(in);
        const unsigned char c = in.peek();
        if (c == '{' || c == '[') {
            ++in.pos;
            skip_whitespace(in);
            const char close = c == '{' ? '}' : ']';
            if (consume(in, close)) {
                // An empty container is a complete value; fall through to what follows it.
            } else {
                open.push_back(close);
                if (close == '}') {
                    if (!read_string(in, key)) return false;
                    skip_whitespace(in);
                    if (!consume(in, ':')) return false;
                }
                continue;
            }
        } else if (!read_scalar(in)) {
            return false;
        }
        // A value has ended: close what it completes, or go on to the next element or member.
        for (;;) {
            if (open.empty()) return true;
            skip_whitespace(in);
            if (consume(in, open.back())) {
                open.pop_back();
                continue;
            }
            if (!consume(in, ',')) return false;
            if (open.back() == '}') {
                skip_whitespace(in);
                if (!read_string(in, key)) return false;
                skip_whitespace(in);
                if (!consume(in, ':')) return false;
            }
            break;
        }
    }
}

bool read_last_url(Cursor& in, std::optional<std::string>& last_url) {
    if (consume_literal(in, "null")) return true;
    if (in.peek() != '"') return false;
    std::string text;
    if (!read_string(in, text)) return false;
    last_url = std::move(text);
    return true;
}

bool read_zoom(Cursor& in, std::optional<double>& zoom) {
    if (consume_literal(in, "null")) return true;
    const unsigned char c = in.peek();
    if (c != '-' && !text::is_ascii_digit(c)) return false;
    double value = 0;
    if (!read_number(in, value)) return false;
    zoom = value;
    return true;
}

bool read_object(Cursor& in, Persisted& record) {
    if (!consume(in, '{')) return false;
    skip_whitespace(in);
    if (consume(in, '}')) return true;
    bool seen_last_url = false;
    bool seen_zoom = false;
    std::string key;
    for (;;) {
        skip_whitespace(in);
        if (!read_string(in, key)) return false;
        skip_whitespace(in);
        if (!consume(in, ':')) return false;
        skip_whitespace(in);
        if (key == last_url_key) {
            if (seen_last_url || !read_last_url(in, record.last_url)) return false;
            seen_last_url = true;
        } else if (key == zoom_key) {
            if (seen_zoom || !read_zoom(in, record.zoom)) return false;
            seen_zoom = true;
        } else if (!skip_value(in)) {
            return false;
        }
        skip_whitespace(in);
        if (consume(in, '}')) return true;
        if (!consume(in, ',')) return false;
    }
}

// The record as a two-element array, the location then the zoom.  No version of the shell writes
// it, but the record's reader has always taken it, so a file in that form from some earlier
// writer keeps its values rather than being dropped.
bool read_array(Cursor& in, Persisted& record) {
    if (!consume(in, '[')) return false;
    skip_whitespace(in);
    if (!read_last_url(in, record.last_url)) return false;
    skip_whitespace(in);
    if (!consume(in, ',')) return false;
    skip_whitespace(in);
    if (!read_zoom(in, record.zoom)) return false;
    skip_whitespace(in);
    return consume(in, ']');
}

}  // namespace

std::optional<Persisted> parse_persisted(std::string_view bytes) {
    if (beyond_state_file_bounds(bytes)) return std::nullopt;
    Cursor in{bytes};
    Persisted record;
    skip_whitespace(in);
    const bool read = in.peek() == '[' ? read_array(in, record) : read_object(in, record);
    if (!read) return std::nullopt;
    skip_whitespace(in);
    if (!in.at_end()) return std::nullopt;
    return record;
}

namespace {

// The writer: always the same four lines, so the file reads the same whichever run wrote it.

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

Persisted load_persisted(const std::filesystem::path& file, std::string* warning) {
    const std::optional<std::string> bytes = read_small_file(file, state_file_max_bytes);
    if (!bytes) return {};
    if (const auto reason = beyond_state_file_bounds(*bytes)) {
        if (warning != nullptr)
            *warning = ignored_state_file_warning(file.filename().string(), *reason);
        return {};
    }
    return parse_persisted(*bytes).value_or(Persisted{});
}

bool save_persisted(const std::filesystem::path& file, const Persisted& record) {
    return replace_file(file, serialize_persisted(record));
}

}  // namespace tallowmere
