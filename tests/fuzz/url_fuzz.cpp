// libFuzzer target for the URL parser.  The bytes before the first newline are the input, the
// bytes after it a base URL and a value for the setters (the parser drops newlines, so
// splitting there loses little).  Any URL that parses must serialise to ASCII and be a fixed
// point of parse-then-serialise, also after the pathname setter; the form encoding must
// round-trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "url/url.h"

namespace {

using tallowmere::url::Url;

void require(bool condition) {
    if (!condition) std::abort();
}

void check_fixed_point(const Url& url) {
    const std::string href = url.href();
    for (const char c : href) require(static_cast<unsigned char>(c) < 0x80);
    const auto reparsed = tallowmere::url::parse(href);
    require(reparsed.has_value());
    require(reparsed->href() == href);
    require(reparsed->origin() == url.origin());
    require(reparsed->host_and_port() == url.host_and_port());
    require(reparsed->pathname() == url.pathname());
    require(reparsed->search() == url.search());
    require(reparsed->hash() == url.hash());
}

void exercise_setters(Url url, std::string_view value) {
    url.set_pathname(value);
    check_fixed_point(url);
    url.set_query(std::string(value));
    url.set_fragment(std::string(value));
    static_cast<void>(url.href());
    static_cast<void>(url.origin());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto newline = text.find('\n');
    const auto input = text.substr(0, newline);
    const auto rest =
        newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);

    if (const auto url = tallowmere::url::parse(text)) {
        check_fixed_point(*url);
        exercise_setters(*url, rest);
    }
    if (const auto base = tallowmere::url::parse(rest)) {
        check_fixed_point(*base);
        if (const auto url = tallowmere::url::parse(input, &*base)) {
            check_fixed_point(*url);
            exercise_setters(*url, input);
        }
    }

    const auto pairs = tallowmere::url::form_urldecode(input);
    require(tallowmere::url::form_urldecode(tallowmere::url::form_urlencode(pairs)) == pairs);
    return 0;
}
