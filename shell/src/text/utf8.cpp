/*
 * Walks UTF-8 with ICU's macros and puts each result into one Utf8Step. The validity check and the
 * replacing copy both run forward by using each step's boundary as the next offset, and they end
 * because a step covers at least one byte. The encoder builds its bytes by hand and also supplies
 * the U+FFFD bytes for the copy.
 */
#include "text/utf8.h"

#include <unicode/utf8.h>

#include <cstdint>

namespace tallowmere::text {

namespace {

// U8_PREV looks at most three bytes behind the last one, and its index is 32 bits wide, so it
// is given only the bytes that can matter: the answer is the same, for any length of text.
constexpr std::size_t max_sequence_length = 4;

}  // namespace

Utf8Step next_code_point(std::string_view bytes, std::size_t at) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t length = bytes.size();
    UChar32 c;
    // ICU's macro advances the index inside its own conditions, by design.
    // NOLINTNEXTLINE(bugprone-inc-dec-in-conditions)
    U8_NEXT(data, at, length, c);
    // ICU reports ill-formed bytes as a negative value, with the index already past them. E2 82 41
    // read from offset 0 gives U+FFFD and boundary 2, so the 41 is read on its own next.
    if (c < 0) return {replacement_character, false, at};
    return {static_cast<char32_t>(c), true, at};
}

Utf8Step previous_code_point(std::string_view bytes, std::size_t at) {
    const std::size_t window_start = at > max_sequence_length ? at - max_sequence_length : 0;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data() + window_start);
    auto offset = static_cast<std::int32_t>(at - window_start);
    UChar32 c;
    U8_PREV(data, 0, offset, c);
    // The offset counts from the window, so its start is added back. With at 10 the window starts
    // at 6 and the offset at 4; a two-byte sequence leaves 2, giving start 8.
    const std::size_t start = window_start + static_cast<std::size_t>(offset);
    if (c < 0) return {replacement_character, false, start};
    return {static_cast<char32_t>(c), true, start};
}

void append_utf8(std::string& output, char32_t code_point) {
    if ((code_point >= 0xD800 && code_point <= 0xDFFF) || code_point > 0x10FFFF) {
        code_point = replacement_character;
    }
    const auto byte = [&](std::uint32_t value) { output.push_back(static_cast<char>(value)); };
    if (code_point < 0x80) {
        byte(code_point);
    } else if (code_point < 0x800) {
        byte(0xC0 | (code_point >> 6));
        byte(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        // U+20AC splits into 2, 02 and 2C, written as E2 82 AC.
        byte(0xE0 | (code_point >> 12));
        byte(0x80 | ((code_point >> 6) & 0x3F));
        byte(0x80 | (code_point & 0x3F));
    } else {
        byte(0xF0 | (code_point >> 18));
        byte(0x80 | ((code_point >> 12) & 0x3F));
        byte(0x80 | ((code_point >> 6) & 0x3F));
        byte(0x80 | (code_point & 0x3F));
    }
}

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const Utf8Step step = next_code_point(bytes, at);
        if (!step.well_formed) return false;
        at = step.boundary;
    }
    return true;
}

std::string to_scalar_value_string(std::string_view bytes) {
    std::string output;
    output.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const Utf8Step step = next_code_point(bytes, at);
        if (step.well_formed) {
            output.append(bytes.substr(at, step.boundary - at));
        } else {
            append_utf8(output, replacement_character);
        }
        at = step.boundary;
    }
    return output;
}

}  // namespace tallowmere::text
