#include "windows/user_agent.h"

#include "build_settings.h"
#include "text/ascii.h"

namespace tallowmere {
namespace {

// What WebKitGTK 2.50 claims on Linux; used only when the engine's own user agent lacks them.
constexpr std::string_view fallback_safari_version = "60.5";
constexpr std::string_view fallback_platform = "X11; Linux x86_64";

bool is_version_character(char c) {
    return text::is_ascii_digit(c) || c == '.';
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

// The engine's platform token: what stands in its first parentheses.
std::string_view platform_token(std::string_view engine_user_agent) {
    const auto open = engine_user_agent.find('(');
    if (open == std::string_view::npos) return fallback_platform;
    const auto close = engine_user_agent.find(')', open);
    if (close == std::string_view::npos || close == open + 1) return fallback_platform;
    return engine_user_agent.substr(open + 1, close - open - 1);
}

}  // namespace

std::string user_agent(std::string_view engine_user_agent) {
    return "Mozilla/5.0 (" + std::string(platform_token(engine_user_agent)) +
           ") AppleWebKit/605.1.15 (KHTML, like Gecko) Version/" +
           std::string(safari_version(engine_user_agent)) + " Safari/605.1.15 " +
           "TallowmereDesktop/" + std::string(settings::version);
}

}  // namespace tallowmere
