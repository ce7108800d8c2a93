// libFuzzer target for the payload of links opened while the shell runs: the input is the
// payload text.  Whatever the input: no crash; the main window is either left alone entirely or
// navigated once to an app URL and then revealed; and a payload that is read gives back the
// same links when written again and read a second time.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "lifecycle/deep_links.h"
#include "policy/policy.h"
#include "support/fake_platform.h"

namespace {

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "deep_link_fuzz: %s\n", what);
    std::abort();
}

std::vector<std::string> hrefs(const std::vector<tallowmere::url::Url>& links) {
    std::vector<std::string> out;
    for (const auto& link : links) out.push_back(link.href());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view payload(reinterpret_cast<const char*>(data), size);

    const auto links = tallowmere::read_link_payload(payload);
    if (links) {
        // Only a JSON array is read: its first and last bytes other than white space.
        const auto first = payload.find_first_not_of(" \t\r\n");
        const auto last = payload.find_last_not_of(" \t\r\n");
        require(first != std::string_view::npos && payload[first] == '[' && payload[last] == ']',
                "read something that is not an array");
        const auto again = tallowmere::read_link_payload(tallowmere::link_payload(hrefs(*links)));
        require(again && hrefs(*again) == hrefs(*links), "links changed on the way round");
    }

    tallowmere::testing::FakePlatform platform;
    tallowmere::App app{platform, {}};
    platform.add_window("main").visible = false;
    platform.calls.clear();
    tallowmere::handle_link_payload(app, payload);

    const auto& main = *platform.window("main");
    if (platform.calls.empty()) {
        require(!main.visible && !app.state.main_window.revealed, "revealed without a navigation");
        require(!links || !tallowmere::deep_link_target(*links), "a mapping link was dropped");
        return 0;
    }
    require(links.has_value(), "acted on a payload that does not read");
    require(platform.calls == std::vector<std::string>{"navigate main", "unminimize main",
                                                       "show main", "focus main"},
            "not one navigation followed by the reveal");
    const auto target = tallowmere::url::parse(main.navigations.at(0));
    require(target && tallowmere::is_app_url(*target), "navigated off the service");
    require(main.navigations[0] == tallowmere::deep_link_target(*links)->href(),
            "not the first link that maps");
    return 0;
}
