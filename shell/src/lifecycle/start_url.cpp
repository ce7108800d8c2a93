#include "lifecycle/start_url.h"

#include <cstdio>
#include <cstdlib>

#include "policy/policy.h"

namespace tallowmere {

url::Url choose_start_url(const std::vector<std::string>& launch_urls,
                          const std::optional<std::string>& remembered) {
    std::vector<url::Url> links;
    for (const std::string& text : launch_urls) {
        if (auto parsed = url::parse(text)) links.push_back(std::move(*parsed));
    }
    if (auto target = deep_link_target(links)) return std::move(*target);

    if (remembered) {
        if (auto parsed = url::parse(*remembered); parsed && is_app_url(*parsed)) {
            return std::move(*parsed);
        }
    }

    auto fallback = url::parse(default_start_url());
    if (!fallback) {
        // Only a malformed service domain setting gets here.
        std::fputs("static url\n", stderr);
        std::abort();
    }
    return std::move(*fallback);
}

}  // namespace tallowmere
