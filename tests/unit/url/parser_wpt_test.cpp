// The URL parser against the Web Platform Tests' URL data: every case of urltestdata.json,
// toascii.json, IdnaTestV2.json and the UTF-8 entries of percent-encoding.json.
#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <string>
#include <vector>

#include "url/url.h"
#include "url_wpt_case.h"
#include "url_wpt_icu_skips.h"

namespace tallowmere::url {
namespace {

using nlohmann::json;

const std::string kWptDir = TM_WPT_DIR;

// The host tests put the input between "https://" and "/x": a null output means the URL does
// not parse, anything else is the host it must end up with.
std::vector<std::string> host_case_differences(const json& test) {
    const auto input = test.at("input").get<std::string>();
    const auto url = parse("https://" + input + "/x");
    if (test.at("output").is_null()) {
        if (url) return {"expected failure, got <" + url->href() + ">"};
        return {};
    }
    const auto output = test.at("output").get<std::string>();
    if (!url) return {"failed to parse, expected host <" + output + ">"};
    std::vector<std::string> differences;
    if (url->host_and_port() != output)
        differences.push_back("host <" + url->host_and_port() + ">");
    if (url->hostname() != output) differences.push_back("hostname <" + url->hostname() + ">");
    if (url->pathname() != "/x") differences.push_back("pathname <" + url->pathname() + ">");
    if (url->href() != "https://" + output + "/x")
        differences.push_back("href <" + url->href() + ">");
    return differences;
}

// The Unicode version of the ICU the parser runs with, which decides the listed cases.
wpt::UnicodeVersion icu_unicode_version() {
    UVersionInfo version;
    u_getUnicodeVersion(version);
    return {version[0], version[1]};
}

const wpt::SkippedHostCases* skip_group(const std::string& input) {
    for (const auto& group : wpt::icu_skipped_host_cases()) {
        if (group.inputs.contains(input)) return &group;
    }
    return nullptr;
}

struct HostCaseCounts {
    int checked = 0;
    int listed = 0;   // on the skip list, whatever the ICU
    int skipped = 0;  // listed, and this ICU's Unicode is older than the group's
};

// Runs every host case of a file.  A listed case must still fail while the ICU is older than its
// group's Unicode version, so the list cannot keep cases that pass; from that version on it is
// checked like any other case.
HostCaseCounts run_host_cases(const std::string& file) {
    const auto tests = wpt::load_json(kWptDir + "/" + file);
    const auto unicode = icu_unicode_version();
    HostCaseCounts counts;
    for (const auto& test : tests) {
        if (!test.is_object()) continue;
        const auto input = test.at("input").get<std::string>();
        // An empty host cannot be put into a URL to test it.
        if (input.empty()) continue;
        ++counts.checked;
        const auto differences = host_case_differences(test);
        const auto* group = skip_group(input);
        if (group != nullptr) ++counts.listed;
        if (group != nullptr && unicode < group->passes_from) {
            ++counts.skipped;
            EXPECT_FALSE(differences.empty())
                << file << " input <" << input << "> passes now; take it off the skip list ("
                << group->reason << ")";
            continue;
        }
        const std::string listed_as =
            group != nullptr
                ? std::string(" (listed to pass from this Unicode on: ") + group->reason + ")"
                : "";
        for (const auto& difference : differences) {
            ADD_FAILURE() << file << " input <" << input << ">: " << difference << listed_as;
        }
    }
    return counts;
}

TEST(UrlWpt, EveryUrlTestDataCasePasses) {
    const auto tests = wpt::load_json(kWptDir + "/urltestdata.json");
    int checked = 0;
    for (const auto& test : tests) {
        if (!test.is_object()) continue;
        ++checked;
        const auto differences = wpt::check_case(test);
        for (const auto& difference : differences) {
            ADD_FAILURE() << "input <" << test.at("input").get<std::string>() << "> base <"
                          << test.at("base").dump() << ">: " << difference;
        }
    }
    EXPECT_GT(checked, 800);
}

TEST(UrlWpt, EveryToAsciiCasePassesBarTheIcuSkips) {
    const auto counts = run_host_cases("toascii.json");
    EXPECT_GT(counts.checked, 80);
    EXPECT_EQ(counts.listed, 7);
}

TEST(UrlWpt, EveryIdnaTestV2CasePassesBarTheIcuSkips) {
    const auto counts = run_host_cases("IdnaTestV2.json");
    EXPECT_GT(counts.checked, 2600);
    EXPECT_EQ(counts.listed, 74);
}

// The same text goes into the query and the fragment of a special URL; with UTF-8 both come
// out as the "utf-8" output.
TEST(UrlWpt, EveryPercentEncodingUtf8CasePasses) {
    const auto tests = wpt::load_json(kWptDir + "/percent-encoding.json");
    int checked = 0;
    for (const auto& test : tests) {
        if (!test.is_object() || !test.at("output").contains("utf-8")) continue;
        ++checked;
        const auto input = test.at("input").get<std::string>();
        const auto expected = test.at("output").at("utf-8").get<std::string>();
        SCOPED_TRACE("input <" + input + ">");
        const auto url = parse("https://doesnotmatter.invalid/?" + input + "#" + input);
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->search(), "?" + expected);
        EXPECT_EQ(url->hash(), "#" + expected);
    }
    EXPECT_GT(checked, 5);
}

}  // namespace
}  // namespace tallowmere::url
