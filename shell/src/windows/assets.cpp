#include "windows/assets.h"

#include "build_settings.h"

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

std::string launch_page_url() {
    return std::string(settings::asset_scheme) + "://localhost/index.html";
}

}  // namespace tallowmere
