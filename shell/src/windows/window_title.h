#pragma once

#include <string>
#include <string_view>

namespace tallowmere {

// The window title for a page title: trimmed of white space in the Unicode sense, or the
// product name when nothing is left.
std::string window_title(std::string_view page_title);

}  // namespace tallowmere
