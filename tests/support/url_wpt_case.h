// Reading the WPT URL data, and checking one urltestdata.json case against the parser.  Shared
// by the URL unit tests and the url_conformance runner.
#pragma once

#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "url/url.h"

namespace tallowmere::url::wpt {

// The WPT data holds a few lone UTF-16 surrogates in \u escapes.  A browser turns them into
// U+FFFD on the way into the URL API, whereas nlohmann::json refuses the whole file, so they
// are replaced here the same way before parsing.
inline std::string replace_lone_surrogate_escapes(const std::string& text) {
    const auto escape_at = [&](std::size_t at) -> std::optional<unsigned> {
        if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
        return static_cast<unsigned>(std::stoul(text.substr(at + 2, 4), nullptr, 16));
    };
    const auto is_high = [](unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; };
    const auto is_low = [](unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; };

    std::string output;
    output.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] != '\\') {
            output.push_back(text[at++]);
            continue;
        }
        const auto unit = escape_at(at);
        if (!unit) {
            output.append(text, at, 2);
            at += 2;
            continue;
        }
        if (is_high(*unit)) {
            const auto next = escape_at(at + 6);
            if (next && is_low(*next)) {
                output.append(text, at, 12);
                at += 12;
                continue;
            }
            output.append("\\uFFFD");
        } else if (is_low(*unit)) {
            output.append("\\uFFFD");
        } else {
            output.append(text, at, 6);
        }
        at += 6;
    }
    return output;
}

inline nlohmann::json load_json(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return nlohmann::json::parse(replace_lone_surrogate_escapes(text));
}

// What the parser does differently from what a urltestdata.json case expects; empty when the
// case passes.  The base is parsed on its own first, as the URL constructor does.
inline std::vector<std::string> check_case(const nlohmann::json& test) {
    std::vector<std::string> differences;
    const std::string input = test.at("input").get<std::string>();
    const bool expect_failure = test.value("failure", false);

    std::optional<Url> base;
    const bool has_base = test.contains("base") && test.at("base").is_string();
    if (has_base) base = parse(test.at("base").get<std::string>());

    std::optional<Url> url;
    if (!has_base || base) url = parse(input, base ? &*base : nullptr);

    if (expect_failure) {
        if (url) differences.push_back("expected failure, got <" + url->href() + ">");
        return differences;
    }
    if (!url) {
        differences.push_back(has_base && !base ? "the base failed to parse" : "failed to parse");
        return differences;
    }

    const auto compare = [&](const char* key, const std::string& actual) {
        if (!test.contains(key)) return;
        const auto expected = test.at(key).get<std::string>();
        if (actual != expected) {
            differences.push_back(std::string(key) + ": expected <" + expected + ">, got <" +
                                  actual + ">");
        }
    };
    compare("href", url->href());
    compare("origin", url->origin());
    compare("protocol", url->protocol());
    compare("username", url->username());
    compare("password", url->password());
    compare("host", url->host_and_port());
    compare("hostname", url->hostname());
    compare("port", url->port_string());
    compare("pathname", url->pathname());
    compare("search", url->search());
    compare("hash", url->hash());
    // A URL's searchParams are its query read as form data and written back out.
    compare("searchParams", form_urlencode(form_urldecode(url->query().value_or(""))));
    return differences;
}

}  // namespace tallowmere::url::wpt
