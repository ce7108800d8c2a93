#include "windows/window_title.h"

#include <unicode/uchar.h>

#include <cstdint>

#include "build_settings.h"
#include "text/utf8.h"

namespace tallowmere {
namespace {

bool is_white_space(const text::Utf8Step& step) {
    return step.well_formed && u_isUWhiteSpace(static_cast<UChar32>(step.code_point));
}

// Byte offset just past the leading white space.
std::size_t leading_space_end(std::string_view title) {
    std::size_t at = 0;
    while (at < title.size()) {
        const auto step = text::next_code_point(title, at);
        if (!is_white_space(step)) break;
        at = step.boundary;
    }
    return at;
}

// Byte offset of the start of the trailing white space.
std::size_t trailing_space_start(std::string_view title) {
    std::size_t at = title.size();
    while (at > 0) {
        const auto step = text::previous_code_point(title, at);
        if (!is_white_space(step)) break;
        at = step.boundary;
    }
    return at;
}

}  // namespace

std::string window_title(std::string_view page_title) {
    const std::size_t start = leading_space_end(page_title);
    const std::size_t end = trailing_space_start(page_title);
    if (start >= end) return std::string(settings::product_name);
    return std::string(page_title.substr(start, end - start));
}

}  // namespace tallowmere
