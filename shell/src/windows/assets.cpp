#include "windows/assets.h"

#include "build_settings.h"
#include "policy/policy.h"
#include "url/url.h"

namespace tallowmere {
namespace embedded {
extern const std::string_view bridge_js;
extern const std::string_view index_html;
}  // namespace embedded

std::string_view bridge_source() {
    return embedded::bridge_js;
}

std::optional<Asset> app_asset(std::string_view path) {
    if (path == "/index.html") return Asset{embedded::index_html, "text/html"};
    return std::nullopt;
}

// The launch page's address names the service's domain, though the asset scheme serves it
// whatever the host: the engine then counts the service's pages as the same site, and loads
// them in the process the launch page already runs in instead of starting another one.
std::string launch_page_url() {
    return std::string(settings::asset_scheme) + "://" + std::string(settings::service_domain) +
           "/index.html";
}

std::string offline_page_url(std::string_view target) {
    return launch_page_url() + "?" +
           url::form_urlencode({{"to", std::string(target)}, {"offline", "1"}});
}

namespace {

std::string return_target(std::string_view address) {
    const auto parsed = url::parse(address);
    return parsed && is_app_url(*parsed) ? parsed->href() : default_start_url();
}

}  // namespace

std::string offline_page_for(std::string_view address) {
    return offline_page_url(return_target(address));
}

std::string stopped_page_for(std::string_view address, std::chrono::seconds wait) {
    return launch_page_url() + "?" +
           url::form_urlencode(
               {{"to", return_target(address)}, {"stopped", std::to_string(wait.count())}});
}

}  // namespace tallowmere
