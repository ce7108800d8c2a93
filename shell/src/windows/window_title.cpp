#include "windows/window_title.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

#include "build_settings.h"

namespace tallowmere {
namespace {

// Byte offset just past the leading white space.
std::size_t leading_space_end(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t at = 0;
    while (at < length) {
        int32_t next = at;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        at = next;
    }
    return static_cast<std::size_t>(at);
}

// Byte offset of the start of the trailing white space.
std::size_t trailing_space_start(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t at = static_cast<int32_t>(text.size());
    while (at > 0) {
        int32_t previous = at;
        UChar32 c;
        U8_PREV(bytes, 0, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        at = previous;
    }
    return static_cast<std::size_t>(at);
}

}  // namespace

std::string window_title(std::string_view page_title) {
    const std::size_t start = leading_space_end(page_title);
    const std::size_t end = trailing_space_start(page_title);
    if (start >= end) return std::string(settings::product_name);
    return std::string(page_title.substr(start, end - start));
}

}  // namespace tallowmere
