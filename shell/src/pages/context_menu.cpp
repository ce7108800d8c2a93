#include "pages/context_menu.h"

#include <optional>

#include "desktop/open_external.h"
#include "policy/policy.h"
#include "url/url.h"

namespace tallowmere {
namespace {

// Whether the item stays in the menu the user sees.
bool kept(ContextItem item, bool test_build) {
    switch (item) {
        case ContextItem::separator:
        case ContextItem::cut:
        case ContextItem::copy:
        case ContextItem::paste:
        case ContextItem::paste_as_plain_text:
        case ContextItem::delete_text:
        case ContextItem::select_all:
        case ContextItem::insert_emoji:
        case ContextItem::spelling_guess:
        case ContextItem::no_guesses_found:
        case ContextItem::ignore_spelling:
        case ContextItem::learn_spelling:
        case ContextItem::ignore_grammar:
        case ContextItem::copy_link:
        case ContextItem::copy_image:
        case ContextItem::copy_image_address:
        case ContextItem::open_in_browser:
        case ContextItem::copy_media_link:
        case ContextItem::media_play_pause:
        case ContextItem::media_mute:
        case ContextItem::media_controls:
        case ContextItem::media_loop:
        case ContextItem::media_full_screen:
            return true;
        case ContextItem::inspect_element:
            return test_build;
        // Each would load a page, or save a file, outside the shell's rules.
        case ContextItem::open_link:
        case ContextItem::open_link_in_new_window:
        case ContextItem::download_link:
        case ContextItem::open_image_in_new_window:
        case ContextItem::download_image:
        case ContextItem::open_frame_in_new_window:
        case ContextItem::open_media_in_new_window:
        case ContextItem::download_media:
        // The menus and their keys have these; the page's menu is for what is under
        // the pointer.
        case ContextItem::back:
        case ContextItem::forward:
        case ContextItem::stop:
        case ContextItem::reload:
        case ContextItem::other:
            return false;
    }
    return false;
}

bool is_link_item(ContextItem item) {
    return item == ContextItem::open_link || item == ContextItem::open_link_in_new_window ||
           item == ContextItem::download_link || item == ContextItem::copy_link;
}

// Separators only between items, and one at most.
void tidy_separators(std::vector<KeptItem>& items) {
    std::vector<KeptItem> tidy;
    std::optional<KeptItem> separator;
    for (const auto& item : items) {
        if (item.item == ContextItem::separator) {
            if (!tidy.empty() && !separator) separator = item;
            continue;
        }
        if (separator) tidy.push_back(*separator);
        separator.reset();
        tidy.push_back(item);
    }
    items = std::move(tidy);
}

}  // namespace

ContextLink context_link(std::string_view url) {
    if (url.empty()) return ContextLink::none;
    const auto parsed = url::parse(url);
    if (!parsed) return ContextLink::other;
    if (is_inside_url(*parsed)) return ContextLink::inside;
    if (parsed->scheme() == "http" || parsed->scheme() == "https") return ContextLink::foreign;
    return ContextLink::other;
}

std::vector<KeptItem> context_menu_items(const std::vector<ContextItem>& offered, ContextLink link,
                                         bool test_build) {
    std::vector<KeptItem> items;
    bool browser_item_placed = link != ContextLink::foreign;
    for (std::size_t i = 0; i < offered.size(); ++i) {
        // The link's own items start with the way out of the shell.
        if (!browser_item_placed && is_link_item(offered[i])) {
            items.push_back({ContextItem::open_in_browser, not_offered});
            browser_item_placed = true;
        }
        if (kept(offered[i], test_build)) items.push_back({offered[i], i});
    }
    if (!browser_item_placed)
        items.insert(items.begin(), {ContextItem::open_in_browser, not_offered});
    tidy_separators(items);
    return items;
}

void open_link_in_browser(App& app, std::string_view url) {
    if (context_link(url) == ContextLink::foreign) open_external(app, url);
}

}  // namespace tallowmere
