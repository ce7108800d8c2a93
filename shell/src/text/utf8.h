// UTF-8 over byte strings: stepping from code point to code point, encoding one, and turning
// arbitrary bytes into the scalar value string they stand for.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tallowmere::text {

inline constexpr char32_t replacement_character = U'\uFFFD';

// One step over UTF-8, with ICU's U8_NEXT and U8_PREV rules.  An ill-formed step covers the
// maximal subpart of a sequence, at least one byte, so that decoding with replacement gives
// one U+FFFD per subpart, as the Encoding Standard's UTF-8 decoder does.
struct Utf8Step {
    char32_t code_point;  // U+FFFD where the bytes are ill-formed
    bool well_formed;
    std::size_t boundary;  // where the step ends: past the bytes going forward, at their start
                           // going backward
};

// The code point whose bytes start at offset at, which is less than bytes.size().
Utf8Step next_code_point(std::string_view bytes, std::size_t at);

// The code point whose bytes end just before offset at, which is greater than 0.
Utf8Step previous_code_point(std::string_view bytes, std::size_t at);

// Appends the UTF-8 form of a scalar value; a surrogate or a value past U+10FFFF is written as
// U+FFFD, so the output is always well-formed.
void append_utf8(std::string& output, char32_t code_point);

bool is_valid_utf8(std::string_view bytes);

// UTF-8 decode with replacement, encoded as UTF-8 again: the scalar value string the bytes
// stand for.  Valid UTF-8 comes back unchanged.
std::string to_scalar_value_string(std::string_view bytes);

}  // namespace tallowmere::text
