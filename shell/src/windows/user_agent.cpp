#include "windows/user_agent.h"

#include "build_settings.h"

namespace tallowmere {
namespace {

// What WebKitGTK 2.50 claims; used only when the engine's own user agent names no version.
constexpr std::string_view fallback_safari_version = "60.5";

bool is_version_character(char c) {
    return (c >= '0' && c <= '9') || c == '.';
}

// The engine's "Version/" token as it writes it, digits and dots.
std::string_view safari_version(std::string_view engine_user_agent) {
    constexpr std::string_view marker = "Version/";
    const auto at = engine_user_agent.find(marker);
    if (at == std::string_view::npos) return fallback_safari_version;
    const auto start = at + marker.size();
    auto end = start;
    while (end < engine_user_agent.size() && is_version_character(engine_user_agent[end])) ++end;
    if (end == start || engine_user_agent[start] == '.') return fallback_safari_version;
    return engine_user_agent.substr(start, end - start);
}

}  // namespace

std::string user_agent(std::string_view engine_user_agent) {
    return "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like "
           "Gecko) Version/" +
           std::string(safari_version(engine_user_agent)) + " Safari/605.1.15 " +
           "TallowmereDesktop/" + std::string(settings::version);
}

}  // namespace tallowmere
