#include "platform/gtk/windows/page_context_menu.h"

#include <string>
#include <utility>
#include <vector>

#include "pages/context_menu.h"

namespace tallowmere::gtk {

namespace {

struct StockRow {
    WebKitContextMenuAction action;
    ContextItem item;
    const char* name;  // for the test build's log
};

// clang-format off
constexpr StockRow stock_rows[] = {
    {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK, ContextItem::open_link, "open-link"},
    {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW, ContextItem::open_link_in_new_window, "open-link-in-new-window"},
    {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK, ContextItem::download_link, "download-link"},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD, ContextItem::copy_link, "copy-link"},
    {WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW, ContextItem::open_image_in_new_window, "open-image-in-new-window"},
    {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK, ContextItem::download_image, "download-image"},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD, ContextItem::copy_image, "copy-image"},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD, ContextItem::copy_image_address, "copy-image-address"},
    {WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW, ContextItem::open_frame_in_new_window, "open-frame-in-new-window"},
    {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, ContextItem::back, "back"},
    {WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD, ContextItem::forward, "forward"},
    {WEBKIT_CONTEXT_MENU_ACTION_STOP, ContextItem::stop, "stop"},
    {WEBKIT_CONTEXT_MENU_ACTION_RELOAD, ContextItem::reload, "reload"},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY, ContextItem::copy, "copy"},
    {WEBKIT_CONTEXT_MENU_ACTION_CUT, ContextItem::cut, "cut"},
    {WEBKIT_CONTEXT_MENU_ACTION_PASTE, ContextItem::paste, "paste"},
    {WEBKIT_CONTEXT_MENU_ACTION_DELETE, ContextItem::delete_text, "delete"},
    {WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, ContextItem::select_all, "select-all"},
    {WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS, ContextItem::spelling_guess, "spelling-guess"},
    {WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND, ContextItem::no_guesses_found, "no-guesses-found"},
    {WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING, ContextItem::ignore_spelling, "ignore-spelling"},
    {WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING, ContextItem::learn_spelling, "learn-spelling"},
    {WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR, ContextItem::ignore_grammar, "ignore-grammar"},
    {WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT, ContextItem::inspect_element, "inspect-element"},
    {WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW, ContextItem::open_media_in_new_window, "open-video-in-new-window"},
    {WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW, ContextItem::open_media_in_new_window, "open-audio-in-new-window"},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY_VIDEO_LINK_TO_CLIPBOARD, ContextItem::copy_media_link, "copy-video-link"},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY_AUDIO_LINK_TO_CLIPBOARD, ContextItem::copy_media_link, "copy-audio-link"},
    {WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_CONTROLS, ContextItem::media_controls, "media-controls"},
    {WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_LOOP, ContextItem::media_loop, "media-loop"},
    {WEBKIT_CONTEXT_MENU_ACTION_ENTER_VIDEO_FULLSCREEN, ContextItem::media_full_screen, "media-full-screen"},
    {WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PLAY, ContextItem::media_play_pause, "media-play"},
    {WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PAUSE, ContextItem::media_play_pause, "media-pause"},
    {WEBKIT_CONTEXT_MENU_ACTION_MEDIA_MUTE, ContextItem::media_mute, "media-mute"},
    {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK, ContextItem::download_media, "download-video"},
    {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK, ContextItem::download_media, "download-audio"},
    {WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI, ContextItem::insert_emoji, "insert-emoji"},
    {WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT, ContextItem::paste_as_plain_text, "paste-as-plain-text"},
};
// clang-format on

ContextItem item_of(WebKitContextMenuItem* item) {
    if (webkit_context_menu_item_is_separator(item)) return ContextItem::separator;
    // An item with a submenu (fonts, input methods) is none of the kinds.
    if (webkit_context_menu_item_get_submenu(item) != nullptr) return ContextItem::other;
    const auto action = webkit_context_menu_item_get_stock_action(item);
    for (const auto& row : stock_rows) {
        if (row.action == action) return row.item;
    }
    return ContextItem::other;
}

#ifdef TM_TEST_SEAM
const char* name_of(WebKitContextMenuItem* item) {
    if (webkit_context_menu_item_is_separator(item)) return "separator";
    const auto action = webkit_context_menu_item_get_stock_action(item);
    for (const auto& row : stock_rows) {
        if (row.action == action) return row.name;
    }
    return action == WEBKIT_CONTEXT_MENU_ACTION_CUSTOM ? "open-in-browser" : "other";
}

// The test build writes the menu it shows on one line, for the end-to-end tests to read.
void log_menu(WebKitContextMenu* menu) {
    std::string line = "context menu:";
    for (GList* l = webkit_context_menu_get_items(menu); l != nullptr; l = l->next) {
        line += std::string(" ") + name_of(WEBKIT_CONTEXT_MENU_ITEM(l->data));
    }
    g_printerr("%s\n", line.c_str());
}
#endif

void on_open_in_browser(GSimpleAction*, GVariant* parameter, gpointer data) {
    auto& handle = *static_cast<WindowHandle*>(data);
    open_link_in_browser(*handle.app, g_variant_get_string(parameter, nullptr));
}

WebKitContextMenuItem* open_in_browser_item(WindowHandle& handle, const char* link) {
    GSimpleAction* action = g_simple_action_new("open-in-browser", G_VARIANT_TYPE_STRING);
    g_signal_connect(action, "activate", G_CALLBACK(on_open_in_browser), &handle);
    const std::string label(open_in_browser_label);
    WebKitContextMenuItem* item = webkit_context_menu_item_new_from_gaction(
        G_ACTION(action), label.c_str(), g_variant_new_string(link));
    g_object_unref(action);
    return item;
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, WebKitHitTestResult* hit,
                         gpointer data) {
    auto& handle = *static_cast<WindowHandle*>(data);
    std::vector<WebKitContextMenuItem*> offered_items;
    std::vector<ContextItem> offered;
    for (GList* l = webkit_context_menu_get_items(menu); l != nullptr; l = l->next) {
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(g_object_ref(l->data));
        offered_items.push_back(item);
        offered.push_back(item_of(item));
    }
    const char* link = webkit_hit_test_result_context_is_link(hit)
                           ? webkit_hit_test_result_get_link_uri(hit)
                           : nullptr;
    bool test_build = false;
#ifdef TM_TEST_SEAM
    test_build = true;
#endif
    const auto kept =
        context_menu_items(offered, context_link(link != nullptr ? link : ""), test_build);
    webkit_context_menu_remove_all(menu);
    for (const auto& k : kept) {
        if (k.item == ContextItem::open_in_browser) {
            webkit_context_menu_append(menu, open_in_browser_item(handle, link));
        } else if (k.offered != not_offered) {
            webkit_context_menu_append(menu, offered_items[k.offered]);
        }
    }
    for (auto* item : offered_items) g_object_unref(item);
#ifdef TM_TEST_SEAM
    log_menu(menu);
#endif
    // Nothing left to show: no menu at all.
    return kept.empty() ? TRUE : FALSE;
}

}  // namespace

void connect_page_context_menu(WindowHandle& handle) {
    g_signal_connect(handle.web_view, "context-menu", G_CALLBACK(on_context_menu), &handle);
}

}  // namespace tallowmere::gtk
