// The application/x-www-form-urlencoded format.
#include <algorithm>

#include "text/utf8.h"
#include "url/percent_encoding.h"
#include "url/url.h"

namespace tallowmere::url {

namespace {

// Percent-encode after encoding with UTF-8 and the application/x-www-form-urlencoded set, whose
// step 2 turns spaces into "+".  The tuples hold bytes, and the Standard asserts scalar value
// strings (serializer step 3.1), so ill-formed UTF-8 becomes U+FFFD first.
void append_encoded(std::string_view bytes, std::string& output) {
    if (text::is_valid_utf8(bytes)) {
        utf8_percent_encode(bytes, PercentEncodeSet::FormUrlencoded, output, true);
    } else {
        utf8_percent_encode(text::to_scalar_value_string(bytes), PercentEncodeSet::FormUrlencoded,
                            output, true);
    }
}

// Steps 3.4 and 3.5 of the parser for one name or value.
std::string decode_component(std::string_view bytes) {
    std::string component(bytes);
    // 3.4.
    std::replace(component.begin(), component.end(), '+', ' ');
    // 3.5.  UTF-8 decode without BOM replaces ill-formed sequences with U+FFFD.
    return text::to_scalar_value_string(percent_decode(component));
}

}  // namespace

// https://url.spec.whatwg.org/#concept-urlencoded-serializer (step 1: the encoding is UTF-8).
std::string form_urlencode(const std::vector<std::pair<std::string, std::string>>& pairs) {
    // 2.
    std::string output;
    // 3.
    for (const auto& [name, value] : pairs) {
        // 3.4.
        if (!output.empty()) output.push_back('&');
        // 3.2., 3.3. and 3.5. together: each part is encoded straight into the output.
        append_encoded(name, output);
        output.push_back('=');
        append_encoded(value, output);
    }
    // 4.
    return output;
}

// https://url.spec.whatwg.org/#concept-urlencoded-parser
std::vector<std::pair<std::string, std::string>> form_urldecode(std::string_view input) {
    // 2.
    std::vector<std::pair<std::string, std::string>> output;
    // 1. and 3.: each sequence is split off as it is reached.
    while (true) {
        const auto ampersand = input.find('&');
        const auto bytes = input.substr(0, ampersand);
        // 3.1.
        if (!bytes.empty()) {
            // 3.2., 3.3.
            const auto equals = bytes.find('=');
            const auto name = bytes.substr(0, equals);
            const auto value =
                equals == std::string_view::npos ? std::string_view() : bytes.substr(equals + 1);
            // 3.4. to 3.6.
            output.emplace_back(decode_component(name), decode_component(value));
        }
        if (ampersand == std::string_view::npos) break;
        input.remove_prefix(ampersand + 1);
    }
    // 4.
    return output;
}

}  // namespace tallowmere::url
