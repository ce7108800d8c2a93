// The parts of the URL API that the rest of the shell uses beyond parsing: the pathname setter,
// origins, the stored query and fragment, and the form encoding.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "url/url.h"

namespace tallowmere::url {
namespace {

Url parsed(const std::string& text) {
    auto url = parse(text);
    if (!url) throw std::runtime_error("test URL does not parse: " + text);
    return *url;
}

struct PathnameCase {
    const char* href;
    const char* new_pathname;
    const char* expected_href;
};

TEST(UrlPathnameSetter, FollowsThePathStartState) {
    const PathnameCase cases[] = {
        // An opaque path cannot be replaced.
        {"mailto:me@example.net", "/foo", "mailto:me@example.net"},
        {"data:original", "new value", "data:original"},
        // Query and fragment stay; the new path is resolved like any path.
        {"https://example.net/home?lang=fr#nav", "../home", "https://example.net/home?lang=fr#nav"},
        {"unix:/run/foo.socket?timeout=10", "/var/log/../run/bar.socket",
         "unix:/var/run/bar.socket?timeout=10"},
        // Backslashes are slashes only in special URLs; "%2e" segments are dots.
        {"http://example.net/home?lang=fr#nav", "\\a\\%2E\\b\\%2e.\\c",
         "http://example.net/a/c?lang=fr#nav"},
        {"view-source+http://example.net/home?lang=fr#nav", "\\a\\%2E\\b\\%2e.\\c",
         "view-source+http://example.net/\\a\\%2E\\b\\%2e.\\c?lang=fr#nav"},
        // "?" and "#" belong to the path here, so they are encoded, as are spaces and non-ASCII.
        {"http://example.net", "?", "http://example.net/%3F"},
        {"sc://example.net", "#", "sc://example.net/%23"},
        {"https://example.net/", "a b/é", "https://example.net/a%20b/%C3%A9"},
        {"http://example.net/", "%2e%2E%c3%89t\xC3\xA9", "http://example.net/%2e%2E%c3%89t%C3%A9"},
        // Tabs and newlines are dropped before parsing.
        {"https://example.net/", "/a\t\nb", "https://example.net/ab"},
        // An empty value leaves a special URL with "/", a non-special one with a host with no
        // path, and one without a host with a single empty segment.
        {"http://example.net/x", "", "http://example.net/"},
        {"sc://example.net/x", "", "sc://example.net"},
        {"sc:/x", "", "sc:/"},
        // A leading empty segment without a host is kept from reading as a host.
        {"non-spec:/", "//p", "non-spec:/.//p"},
        {"non-spec:/.//", "p", "non-spec:/p"},
        // A file URL's drive letter is normalised and survives "..".
        {"file:///unicorn", "C|/../x", "file:///C:/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.href) + " <- " + c.new_pathname);
        auto url = parsed(c.href);
        url.set_pathname(c.new_pathname);
        EXPECT_EQ(url.href(), c.expected_href);
        // The result is a fixed point of the parser.
        EXPECT_EQ(parsed(url.href()).href(), url.href());
    }
}

TEST(UrlOrigin, IsATupleForNetworkSchemesAndNullOtherwise) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://example.com/a?b#c", "https://example.com"},
        {"https://user:pass@EXAMPLE.com:443/", "https://example.com"},
        {"http://example.com:8080/", "http://example.com:8080"},
        {"https://B\xC3\xBC"
         "cher.example/",
         "https://xn--bcher-kva.example"},
        {"wss://[0:0::1]:1/", "wss://[::1]:1"},
        {"ws://127.1/", "ws://127.0.0.1"},
        {"ftp://host/file", "ftp://host"},
        {"file:///tmp/x", "null"},
        {"sc://host/", "null"},
        {"about:blank", "null"},
        {"data:text/plain,x", "null"},
        // A blob URL takes the origin of the http(s) URL it wraps, and only of those.
        {"blob:https://example.com:443/uuid", "https://example.com"},
        {"blob:http://example.org:88/", "http://example.org:88"},
        {"blob:file:///x", "null"},
        {"blob:ftp://host/", "null"},
        {"blob:uuid", "null"},
    };
    for (const auto& [href, origin] : cases) {
        EXPECT_EQ(parsed(href).origin(), origin) << href;
    }
}

TEST(UrlQueryAndFragment, AreStoredAsGiven) {
    auto url = parsed("https://example.com/p?x=1#top");
    url.set_query(std::nullopt);
    EXPECT_EQ(url.href(), "https://example.com/p#top");
    url.set_query("");
    EXPECT_EQ(url.href(), "https://example.com/p?#top");
    EXPECT_EQ(url.search(), "");
    url.set_query("a=%20");
    url.set_fragment(std::nullopt);
    EXPECT_EQ(url.href(), "https://example.com/p?a=%20");
    url.set_fragment("");
    EXPECT_EQ(url.href(), "https://example.com/p?a=%20#");
    EXPECT_EQ(url.hash(), "");
}

TEST(UrlFormEncoding, KeepsOnlyAlphanumericsAndStarDashDotUnderscore) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    const std::pair<Pairs, const char*> cases[] = {
        {{}, ""},
        {{{"", ""}}, "="},
        {{{"a", "b"}, {"c", ""}}, "a=b&c="},
        {{{"AZaz09*-._", "~!'()"}}, "AZaz09*-._=%7E%21%27%28%29"},
        {{{"a b", "c+d"}}, "a+b=c%2Bd"},
        {{{"to", "https://example.com/?q=1&r=2#f"}},
         "to=https%3A%2F%2Fexample.com%2F%3Fq%3D1%26r%3D2%23f"},
        {{{"\xC3\xA9", "\xE2\x82\xAC\xF0\x9F\x92\xA9"}}, "%C3%A9=%E2%82%AC%F0%9F%92%A9"},
        // Bytes that are not UTF-8 stand for U+FFFD.
        {{{"x", "\xFF"}}, "x=%EF%BF%BD"},
    };
    for (const auto& [pairs, expected] : cases) {
        EXPECT_EQ(form_urlencode(pairs), expected);
    }
}

TEST(UrlFormEncoding, DecodesWhatItEncodes) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(form_urldecode("a=b&&c=d+e&=x&y&k=1=2"),
              (Pairs{{"a", "b"}, {"c", "d e"}, {"", "x"}, {"y", ""}, {"k", "1=2"}}));
    EXPECT_EQ(form_urldecode("%zz%41+%2B=%FF"), (Pairs{{"%zzA +", "\xEF\xBF\xBD"}}));
    EXPECT_EQ(form_urldecode(""), Pairs{});
    const Pairs pairs{{"to", "https://example.com/?q=1&r=2#f"}, {"\xC3\xA9 ", "+&="}};
    EXPECT_EQ(form_urldecode(form_urlencode(pairs)), pairs);
}

}  // namespace
}  // namespace tallowmere::url
