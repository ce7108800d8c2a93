// The page's context menu, fit for an app: the engine offers its items, and the shell keeps
// those an app's user needs (editing, spelling, copying a link or an image), drops those that
// would leave the shell's navigation rules (a link, image or frame in a new window, a download
// outside the shell's download handling, the page's own back and reload) and adds "Open in
// Browser" on a link to a foreign site.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "app/app.h"

namespace tallowmere {

// What an item of the engine's menu does; other: anything the engine adds that has no row here.
enum class ContextItem {
    separator,
    cut,
    copy,
    paste,
    paste_as_plain_text,
    delete_text,
    select_all,
    insert_emoji,
    spelling_guess,
    no_guesses_found,
    ignore_spelling,
    learn_spelling,
    ignore_grammar,
    copy_link,
    copy_image,
    copy_image_address,
    open_in_browser,  // the shell's own
    open_link,
    open_link_in_new_window,
    download_link,
    open_image_in_new_window,
    download_image,
    open_frame_in_new_window,
    open_media_in_new_window,
    download_media,
    copy_media_link,
    media_play_pause,
    media_mute,
    media_controls,
    media_loop,
    media_full_screen,
    back,
    forward,
    stop,
    reload,
    inspect_element,
    other,
};

// The link under the pointer: none, one the shell's windows keep (the service, sign-in, its own
// pages), one to a foreign web site, or any other (mail, javascript:, unparsable).
enum class ContextLink { none, inside, foreign, other };
ContextLink context_link(std::string_view url);

struct KeptItem {
    ContextItem item;
    // The item's place in the engine's menu; the shell's own items have none.
    std::size_t offered;
};
inline constexpr std::size_t not_offered = static_cast<std::size_t>(-1);

// The menu the user sees, from the engine's items in their order: separators only between
// items, never two together.  test_build keeps the engine's Inspect Element.
std::vector<KeptItem> context_menu_items(const std::vector<ContextItem>& offered, ContextLink link,
                                         bool test_build);

// "Open in Browser": the link goes to the desktop's browser, a foreign link only.
inline constexpr std::string_view open_in_browser_label = "Open in Browser";
void open_link_in_browser(App& app, std::string_view url);

}  // namespace tallowmere
