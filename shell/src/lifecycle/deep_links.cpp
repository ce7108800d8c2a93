#include "lifecycle/deep_links.h"

#include <nlohmann/json.hpp>

#include <cstddef>

#include "policy/policy.h"
#include "text/utf8.h"
#include "windows/main_window.h"

namespace tallowmere {
namespace {

using Json = nlohmann::json;

// Takes the strings of one flat array and refuses everything else as soon as it shows up, so a
// hostile payload (deep nesting, huge objects) is never built in memory.
class FlatStringArray : public nlohmann::json_sax<Json> {
public:
    std::vector<std::string> strings;
    bool closed = false;

    bool null() override { return false; }
    bool boolean(bool /*value*/) override { return false; }
    bool number_integer(number_integer_t /*value*/) override { return false; }
    bool number_unsigned(number_unsigned_t /*value*/) override { return false; }
    bool number_float(number_float_t /*value*/, const string_t& /*text*/) override { return false; }
    bool string(string_t& value) override {
        if (!open_) return false;
        strings.push_back(std::move(value));
        return true;
    }
    bool binary(binary_t& /*value*/) override { return false; }
    bool start_object(std::size_t /*size*/) override { return false; }
    bool key(string_t& /*name*/) override { return false; }
    bool end_object() override { return false; }
    bool start_array(std::size_t /*size*/) override {
        if (open_ || closed) return false;
        open_ = true;
        return true;
    }
    bool end_array() override {
        open_ = false;
        closed = true;
        return true;
    }
    bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                     const nlohmann::detail::exception& /*error*/) override {
        return false;
    }

private:
    bool open_ = false;
};

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

}  // namespace

std::optional<std::vector<url::Url>> read_link_payload(std::string_view payload) {
    // The JSON reader would skip a leading byte order mark and take a NUL byte for the end of
    // the text; neither is white space.
    if (payload.substr(0, byte_order_mark.size()) == byte_order_mark ||
        payload.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    FlatStringArray reader;
    if (!Json::sax_parse(payload.begin(), payload.end(), &reader) || !reader.closed) {
        return std::nullopt;
    }
    std::vector<url::Url> links;
    links.reserve(reader.strings.size());
    for (const std::string& text : reader.strings) {
        auto parsed = url::parse(text);
        if (!parsed) return std::nullopt;
        links.push_back(std::move(*parsed));
    }
    return links;
}

std::string link_payload(const std::vector<std::string>& links) {
    Json array = Json::array();
    for (const std::string& link : links) {
        // Bytes that are not UTF-8 are read as a browser reads them, with U+FFFD in their
        // place, so the payload stays well-formed JSON.
        array.push_back(text::to_scalar_value_string(link));
    }
    return array.dump();
}

void handle_link_payload(App& app, std::string_view payload) {
    const auto links = read_link_payload(payload);
    if (!links) return;
    const auto target = deep_link_target(*links);
    if (!target) return;
    open_in_main(app, target->href());
}

void handle_opened_links(App& app, const std::vector<std::string>& links) {
    handle_link_payload(app, link_payload(links));
}

}  // namespace tallowmere
