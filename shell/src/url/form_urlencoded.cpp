// The application/x-www-form-urlencoded format.
#include <algorithm>

#include "url/percent_encoding.h"
#include "url/url.h"
#include "url/utf8.h"

namespace tallowmere::url {

namespace {

void append_encoded(std::string_view text, std::string& output) {
    if (is_valid_utf8(text)) {
        utf8_percent_encode(text, PercentEncodeSet::FormUrlencoded, output, true);
    } else {
        utf8_percent_encode(to_scalar_value_string(text), PercentEncodeSet::FormUrlencoded, output,
                            true);
    }
}

std::string decode_component(std::string_view bytes) {
    std::string text(bytes);
    std::replace(text.begin(), text.end(), '+', ' ');
    return to_scalar_value_string(percent_decode(text));
}

}  // namespace

std::string form_urlencode(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string output;
    for (const auto& [name, value] : pairs) {
        if (!output.empty()) output.push_back('&');
        append_encoded(name, output);
        output.push_back('=');
        append_encoded(value, output);
    }
    return output;
}

std::vector<std::pair<std::string, std::string>> form_urldecode(std::string_view input) {
    std::vector<std::pair<std::string, std::string>> output;
    while (true) {
        const auto ampersand = input.find('&');
        const auto bytes = input.substr(0, ampersand);
        if (!bytes.empty()) {
            const auto equals = bytes.find('=');
            const auto name = bytes.substr(0, equals);
            const auto value =
                equals == std::string_view::npos ? std::string_view() : bytes.substr(equals + 1);
            output.emplace_back(decode_component(name), decode_component(value));
        }
        if (ampersand == std::string_view::npos) break;
        input.remove_prefix(ampersand + 1);
    }
    return output;
}

}  // namespace tallowmere::url
