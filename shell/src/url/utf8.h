// UTF-8 at the boundary between bytes and the Standard's scalar value strings.
#pragma once

#include <string>
#include <string_view>

namespace tallowmere::url {

bool is_valid_utf8(std::string_view bytes);

// UTF-8 decode with replacement: every ill-formed subsequence becomes U+FFFD, so the result
// is the scalar value string the bytes stand for, encoded as UTF-8 again.
std::string to_scalar_value_string(std::string_view bytes);

}  // namespace tallowmere::url
