#include "commands/permissions.h"

#include <algorithm>

#include "build_settings.h"
#include "policy/policy.h"
#include "url/url.h"

namespace tallowmere {

bool is_local_page(std::string_view sender_url) {
    const auto page = url::parse(sender_url);
    return page && page->scheme() == settings::asset_scheme;
}

bool page_may_call(std::string_view command, std::string_view sender_url) {
    if (std::find(page_commands.begin(), page_commands.end(), command) == page_commands.end()) {
        return false;
    }
    const auto page = url::parse(sender_url);
    if (!page) return false;
    return is_command_page(*page);
}

}  // namespace tallowmere
