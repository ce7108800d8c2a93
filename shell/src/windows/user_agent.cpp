#include "windows/user_agent.h"

#include "build_settings.h"

namespace tallowmere {
namespace {

// What WebKitGTK 2.50 claims; used only when the engine's own user agent names no version.
constexpr std::string_view fallback_safari_major = "18";

std::string_view safari_major_version(std::string_view engine_user_agent) {
    constexpr std::string_view marker = "Version/";
    const auto at = engine_user_agent.find(marker);
    if (at == std::string_view::npos) return fallback_safari_major;
    const auto start = at + marker.size();
    auto end = start;
    while (end < engine_user_agent.size() && engine_user_agent[end] >= '0' &&
           engine_user_agent[end] <= '9') {
        ++end;
    }
    if (end == start) return fallback_safari_major;
    return engine_user_agent.substr(start, end - start);
}

}  // namespace

std::string user_agent(std::string_view engine_user_agent) {
    return "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like "
           "Gecko) Version/" +
           std::string(safari_major_version(engine_user_agent)) + ".0 Safari/605.1.15 " +
           "TallowmereDesktop/" + std::string(settings::version);
}

}  // namespace tallowmere
