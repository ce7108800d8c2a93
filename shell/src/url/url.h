// A URL as the WHATWG URL Standard defines it: a plain value with the Standard's components,
// https://url.spec.whatwg.org/#concept-url
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tallowmere::url {

class Url {
public:
    // Components as the Standard stores them (already percent-encoded where it encodes).
    const std::string& scheme() const { return scheme_; }  // lower case, no ":"
    const std::string& username() const { return username_; }
    const std::string& password() const { return password_; }
    // The serialised host (domain, dotted IPv4, bracketed IPv6 or opaque host), if any.
    const std::optional<std::string>& host() const { return host_; }
    std::optional<std::uint16_t> port() const { return port_; }  // absent when default
    std::string path() const;  // serialised path: "/a/b", or the opaque path
    bool has_opaque_path() const { return opaque_path_.has_value(); }
    const std::optional<std::string>& query() const { return query_; }        // without "?"
    const std::optional<std::string>& fragment() const { return fragment_; }  // without "#"
    bool is_special() const;

    std::string href() const;    // the URL serializer
    std::string origin() const;  // ASCII serialisation of the origin; "null" when opaque

    // The URL Standard's API getters (what urltestdata.json checks).
    std::string protocol() const;  // scheme + ":"
    std::string host_and_port() const;
    std::string hostname() const;
    std::string port_string() const;
    std::string pathname() const;
    std::string search() const;  // "" or "?" + query
    std::string hash() const;    // "" or "#" + fragment

    // The pathname setter of the URL Standard (does nothing for an opaque path).
    void set_pathname(std::string_view input);
    // Stored as given: the caller passes already-serialised text.  Unlike the Standard's search
    // and hash setters, these do not parse or encode.
    void set_query(std::optional<std::string> query) { query_ = std::move(query); }
    void set_fragment(std::optional<std::string> fragment) { fragment_ = std::move(fragment); }

private:
    friend class Parser;
    std::string scheme_;
    std::string username_;
    std::string password_;
    std::optional<std::string> host_;
    std::optional<std::uint16_t> port_;
    std::vector<std::string> path_segments_;
    std::optional<std::string> opaque_path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

// The basic URL parser: nothing on failure.
std::optional<Url> parse(std::string_view input, const Url* base = nullptr);

// The application/x-www-form-urlencoded serializer (UTF-8).
std::string form_urlencode(const std::vector<std::pair<std::string, std::string>>& pairs);

// The application/x-www-form-urlencoded parser: name-value pairs, percent-decoded, "+" read as
// a space, ill-formed UTF-8 replaced with U+FFFD.
std::vector<std::pair<std::string, std::string>> form_urldecode(std::string_view input);

}  // namespace tallowmere::url
