// Percent-encoded bytes and the Standard's percent-encode sets,
// https://url.spec.whatwg.org/#percent-encoded-bytes
#pragma once

#include <string>
#include <string_view>

namespace tallowmere::url {

enum class PercentEncodeSet {
    C0Control,
    Fragment,
    Query,
    SpecialQuery,
    Path,
    Userinfo,
    Component,
    FormUrlencoded,
};

// Whether a code point is in the set; every code point above U+007E is in every set.
bool in_percent_encode_set(char32_t code_point, PercentEncodeSet set);

// https://url.spec.whatwg.org/#percent-encode: appends "%" and two upper-case hex digits.
void percent_encode_byte(unsigned char byte, std::string& output);

// https://url.spec.whatwg.org/#string-utf-8-percent-encode: the input is UTF-8 (a scalar value
// string); appends to the output.  With space_as_plus, U+0020 becomes "+" (the form encoding).
void utf8_percent_encode(std::string_view input, PercentEncodeSet set, std::string& output,
                         bool space_as_plus = false);
std::string utf8_percent_encode(std::string_view input, PercentEncodeSet set);

// https://url.spec.whatwg.org/#string-percent-decode: the result is bytes, not necessarily
// UTF-8.
std::string percent_decode(std::string_view input);

}  // namespace tallowmere::url
