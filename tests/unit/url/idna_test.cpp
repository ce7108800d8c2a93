// IDNA beyond what the WPT data covers: the rules this code adds on top of ICU, and the
// processing of long domains in runs of labels.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "url/idna.h"
#include "url/url.h"
#include "url_wpt_case.h"

namespace tallowmere::url {
namespace {

std::optional<std::string> host_of(const std::string& host) {
    const auto url = parse("https://" + host + "/");
    if (!url) return std::nullopt;
    return url->hostname();
}

TEST(UrlIdna, LabelsMayHoldDoubleHyphensButNotDecodeToAnAcePrefix) {
    EXPECT_EQ(host_of("\xC3\x9F.ab--cd"), "xn--zca.ab--cd");
    EXPECT_EQ(host_of("\xC3\x9F.-x-"), "xn--zca.-x-");
    // "xn--xn--zca-hia" is valid Punycode for "xn--zca£".
    EXPECT_EQ(host_of("\xC3\x9F.xn--xn--zca-hia"), std::nullopt);
}

TEST(UrlIdna, BidiRuleCoversEveryLabelOnceOneIsRightToLeft) {
    // "0a" is a fine label, but not in a domain with a right-to-left label.
    EXPECT_EQ(unicode_to_ascii("0a.\xC3\xA9"), "0a.xn--9ca");
    EXPECT_EQ(unicode_to_ascii("0a.\xD7\x90"), std::nullopt);
    EXPECT_EQ(unicode_to_ascii("a.\xD7\x90"), "a.xn--4db");
}

// Runs of one label each are the hardest split: every run goes through ICU on its own, and the
// Bidi Rule has to be carried across them.
TEST(UrlIdna, ProcessingInRunsOfLabelsGivesTheSameAnswer) {
    std::vector<std::string> domains = {
        "0a.\xD7\x90",
        "\xD7\x90.0a",
        "a.\xD7\x90",
        "a.b.c.\xD9\x8A"
        "a",
        "\xD8\xA7.1.b",
        "a\xE3\x80\x82"
        "b.\xC3\x9F",
        "x..\xC3\x9F.",
        ".\xC3\x9F",
        "\xC3\x9F.xn--xn--zca-hia",
    };
    for (const char* file : {"toascii.json", "IdnaTestV2.json"}) {
        for (const auto& test : wpt::load_json(std::string(TM_WPT_DIR) + "/" + file)) {
            if (test.is_object()) domains.push_back(test.at("input").get<std::string>());
        }
    }
    int compared = 0;
    for (const auto& domain : domains) {
        if (domain.find('.') == std::string::npos) continue;
        ++compared;
        const auto whole = unicode_to_ascii(domain);
        EXPECT_EQ(unicode_to_ascii(domain, 1), whole) << domain;
        EXPECT_EQ(unicode_to_ascii(domain, 8), whole) << domain;
    }
    EXPECT_GT(compared, 1000);
}

}  // namespace
}  // namespace tallowmere::url
