// What the platform keeps for each window it built: the widgets and the label the core knows it
// by.  Signal handlers get a pointer to it as their user data.
#pragma once

#include <webkit/webkit.h>

#include <optional>
#include <string>

#include "app/app.h"
#include "windows/find_in_page.h"

namespace tallowmere::gtk {

// What the find controller's next answer is for.
enum class FindPending { none, search, next, previous };

// The window's find bar (find_bar.h): its widgets and its place among the matches.
struct FindBarState {
    GtkWidget* bar = nullptr;
    GtkWidget* entry = nullptr;
    GtkWidget* previous = nullptr;
    GtkWidget* next = nullptr;
    GtkWidget* count = nullptr;
    FindPosition position;
    FindPending pending = FindPending::none;
};

// The window's site strip (site_strip.h): where the user is, outside the service.
struct SiteStripWidgets {
    GtkWidget* strip = nullptr;
    // Its row of Back, lock and host, kept clear of the controls' bands over an overlay window.
    GtkWidget* row = nullptr;
    GtkWidget* lock = nullptr;
    GtkWidget* host = nullptr;
    GtkWidget* back = nullptr;
};

struct WindowHandle {
    std::string label;
    GtkWindow* window = nullptr;
    WebKitWebView* web_view = nullptr;
    // The bands of buttons at the top left and the top right (overlay windows only).
    GtkWidget* window_controls = nullptr;
    GtkWidget* window_controls_right = nullptr;
    GtkWidget* menu_button = nullptr;
    FindBarState find;
    SiteStripWidgets site_strip;
    App* app = nullptr;
    // Where the window sits when neither maximized nor in full screen.  The window manager
    // forgets it while the window is hidden or maximized, so it is kept here, and applied again
    // when the window is next mapped.
    std::optional<Point> normal_position;
    bool place_on_map = false;
    // The window was maximized when it was hidden.
    bool maximize_on_show = false;
    // The current top-frame load failed; its "finished" event closes a failure, not a page.
    bool load_failed = false;
    // A failed load whose error page the engine is about to show, by its URL; and the load of
    // that error page under way.
    std::optional<std::string> error_page_for;
    bool error_page_load = false;
    // The address of the document the top frame shows: its latest committed load, empty for
    // the engine's error page and before the first one.  A top-frame load that begins while the
    // view still reports it is one the page began.
    std::string committed_uri;
    // Pending check of the window's place after the window manager moved it.
    guint position_check = 0;
    // The shell asked for a minimize that no activation or mapping has undone yet: Wayland tells
    // a client nothing of its window being minimized, so this is all it can know of it.
    bool minimize_asked = false;
};

}  // namespace tallowmere::gtk
