#include "url/utf8.h"

#include <unicode/utf8.h>

#include <cstdint>

namespace tallowmere::url {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// ICU's UTF-8 macros step over one code point, or over the maximal ill-formed subsequence
// (the Encoding Standard's rule), reporting that as a negative code point.
struct Step {
    std::int64_t next;
    bool valid;
};

Step step(std::string_view bytes, std::int64_t at) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto length = static_cast<std::int64_t>(bytes.size());
    UChar32 c;
    U8_NEXT(data, at, length, c);
    return {at, c >= 0};
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    for (std::int64_t at = 0; at < static_cast<std::int64_t>(bytes.size());) {
        const Step s = step(bytes, at);
        if (!s.valid) return false;
        at = s.next;
    }
    return true;
}

std::string to_scalar_value_string(std::string_view bytes) {
    std::string output;
    output.reserve(bytes.size());
    for (std::int64_t at = 0; at < static_cast<std::int64_t>(bytes.size());) {
        const Step s = step(bytes, at);
        if (s.valid) {
            output.append(
                bytes.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(s.next - at)));
        } else {
            output.append(kReplacementCharacter);
        }
        at = s.next;
    }
    return output;
}

}  // namespace tallowmere::url
