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
    if (is_command_page(*page)) return true;
    // A sign-in page covers the whole window, so a drag it starts is the only way to move the
    // window while it shows; moving the window is all a drag can do.
    return command == start_window_drag_command && is_auth_url(*page);
}

}  // namespace tallowmere
