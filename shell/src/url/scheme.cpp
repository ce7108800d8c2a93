#include "url/scheme.h"

#include <array>

namespace tallowmere::url {

namespace {

struct SpecialScheme {
    std::string_view name;
    std::optional<std::uint16_t> port;
};

// https://url.spec.whatwg.org/#special-scheme with each one's default port,
// https://url.spec.whatwg.org/#default-port
constexpr std::array<SpecialScheme, 6> special_schemes{{
    {"ftp", 21},
    {"file", std::nullopt},
    {"http", 80},
    {"https", 443},
    {"ws", 80},
    {"wss", 443},
}};

const SpecialScheme* find_special(std::string_view scheme) {
    for (const auto& special : special_schemes) {
        if (special.name == scheme) return &special;
    }
    return nullptr;
}

}  // namespace

bool is_special_scheme(std::string_view scheme) {
    return find_special(scheme) != nullptr;
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
    const auto* special = find_special(scheme);
    return special != nullptr ? special->port : std::nullopt;
}

}  // namespace tallowmere::url
