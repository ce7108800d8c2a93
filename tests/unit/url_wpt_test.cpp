// The URL parser against the Web Platform Tests' URL data: every case of urltestdata.json,
// toascii.json, IdnaTestV2.json and the UTF-8 entries of percent-encoding.json.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "url/url.h"
#include "url_wpt_case.h"
#include "url_wpt_icu72_skips.h"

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

const char* skip_reason(const std::string& input) {
    for (const auto& group : wpt::icu72_skipped_host_cases()) {
        if (group.inputs.contains(input)) return group.reason;
    }
    return nullptr;
}

// Runs every host case of a file; a case on the skip list must still fail, so the list cannot
// keep cases that pass.  Returns how many cases ran and how many of them were skipped.
std::pair<int, int> run_host_cases(const std::string& file) {
    const auto tests = wpt::load_json(kWptDir + "/" + file);
    int checked = 0;
    int skipped = 0;
    for (const auto& test : tests) {
        if (!test.is_object()) continue;
        const auto input = test.at("input").get<std::string>();
        // An empty host cannot be put into a URL to test it.
        if (input.empty()) continue;
        ++checked;
        const auto differences = host_case_differences(test);
        if (const char* reason = skip_reason(input)) {
            ++skipped;
            EXPECT_FALSE(differences.empty())
                << file << " input <" << input << "> passes now; take it off the skip list ("
                << reason << ")";
            continue;
        }
        for (const auto& difference : differences) {
            ADD_FAILURE() << file << " input <" << input << ">: " << difference;
        }
    }
    return {checked, skipped};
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
    const auto [checked, skipped] = run_host_cases("toascii.json");
    EXPECT_GT(checked, 80);
    EXPECT_EQ(skipped, 7);
}

TEST(UrlWpt, EveryIdnaTestV2CasePassesBarTheIcuSkips) {
    const auto [checked, skipped] = run_host_cases("IdnaTestV2.json");
    EXPECT_GT(checked, 2600);
    EXPECT_EQ(skipped, 74);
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
