// The one interface through which the core reaches windows, web views, the main loop and the
// desktop, in groups that each keep their own promises.  What the process knows when it starts
// is not asked here: it comes once, as the App's StartFacts.  The GTK implementation is glue
// only; unit tests use a recording fake that keeps the same promises.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/controls_layout.h"
#include "state/window_geometry.h"

namespace tallowmere {

// A colour as a page's #rrggbb gives it.
struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

// One colour for each of the desktop's two schemes.
struct SchemeColours {
    Rgb light;
    Rgb dark;
    bool operator==(const SchemeColours&) const = default;
};

// Everything needed to build a window with its web view.
struct WindowOptions {
    std::string label;
    std::string url;  // first page, loaded at once
    std::string title;
    Size inner_size;
    Size min_inner_size;
    // Where the window's top-left corner goes when it is first shown; nothing leaves it to the
    // window manager.
    std::optional<Point> position;
    bool maximized = false;
    // Shown and focused once built, before its first page is asked for.
    bool visible = true;
    // Undecorated, with the window controls drawn over the top-left corner of the page.
    bool overlay_title_bar = false;
    // The overlaid buttons on each side, in order (overlay windows only).
    ControlsLayout controls;
    std::string user_agent;
    // Runs in the top frame of every page, before the page's own scripts.
    std::string bridge_script;
    // The label of an open window whose web process this window's pages start in; empty, or
    // no such window: a process of its own.
    std::string share_process_with;
    // An https page whose server the engine connects to (name lookup, TCP, TLS) while the
    // window's web process starts, ahead of the first page's own requests; the page itself is
    // not loaded.
    std::string connect_ahead_to;
    // What the window and its page area show until the first page has loaded, in the scheme
    // the desktop prefers, also when that changes meanwhile; nothing: the toolkit's own.
    std::optional<SchemeColours> backdrop;
};

// The strip a window shows over a page that is not the service's, where the page cannot reach:
// where the user is, and the way back.
struct SiteStrip {
    std::string host;
    // The page came over https with a certificate the engine found no fault in.
    bool secure = false;
    std::string lock_name;  // what screen readers call the lock
    std::string back_name;  // and the Back button
    bool operator==(const SiteStrip&) const = default;
};

// What the app's status icon in a desktop's panel or tray shows.
struct StatusIcon {
    std::string id;         // what the desktop knows the item by
    std::string title;      // the app's name
    std::string icon_name;  // from the icon theme
    std::string tooltip;    // under the title in the tooltip; empty: the title alone
    struct Item {
        std::string action;  // handed back to handle_status_menu_chosen
        std::string label;
        // A check item's state; nothing: a plain item.
        std::optional<bool> checked;
        bool operator==(const Item&) const = default;
    };
    std::vector<Item> menu;
};

// A button of a notification: its label, and the action handle_notification_button is given
// when the user chooses it.
struct NotificationButton {
    std::string label;
    std::string action;
    bool operator==(const NotificationButton&) const = default;
};

// A yes-or-no question for the user; the texts are shown as given.
struct Question {
    std::string message;
    std::string detail;
    std::string yes;
    std::string no;
};

class Platform {
public:
    virtual ~Platform() = default;

    // --- Windows -------------------------------------------------------------------------------
    // Windows, found by label.  Operations are best effort: a missing window or a failed
    // operation is ignored by the implementation.
    //
    // Promises every implementation keeps:
    //  - a window is placed at its options' position, and maximized when they say so, when it is
    //    first shown, whatever the window manager would have chosen;
    //  - a hidden window comes back where and as it was (position, size, maximized) when shown
    //    again;
    //  - window_geometry reports the size and position the window has when neither maximized
    //    nor in full screen, so a maximized window reports the place it returns to; a hidden
    //    window reports what it will be shown with again.
    virtual bool build_window(const WindowOptions& options, std::string& error) = 0;
    virtual bool has_window(std::string_view label) = 0;
    // The labels of every open window, hidden ones included.
    virtual std::vector<std::string> window_labels() = 0;
    virtual void show_window(std::string_view label) = 0;
    virtual void hide_window(std::string_view label) = 0;
    virtual void focus_window(std::string_view label) = 0;
    // Undoes a minimize where the display server lets it (StartFacts::display_undoes_minimize).
    virtual void unminimize_window(std::string_view label) = 0;
    // Whether a shown window is minimized (false for a hidden one); nothing where the display
    // server does not say and the window was not minimized through the shell either.
    virtual std::optional<bool> is_minimized(std::string_view label) = 0;
    // Unmaps the window and maps it again, on a new surface, where and as it was.
    virtual void remap_window(std::string_view label) = 0;
    virtual std::optional<bool> is_fullscreen(std::string_view label) = 0;  // nothing: unknown
    virtual void set_fullscreen(std::string_view label, bool fullscreen) = 0;
    virtual void set_window_title(std::string_view label, std::string_view title) = 0;
    // The window's site strip; nothing hides it.
    virtual void show_site_strip(std::string_view label, const std::optional<SiteStrip>& strip) = 0;
    // Whether the top-level document the window committed last came over https with a
    // certificate the engine trusts and found no fault in.
    virtual bool has_trusted_certificate(std::string_view label) = 0;
    // The overlaid window controls of an overlay-title-bar window.
    virtual void set_window_controls_visible(std::string_view label, bool visible) = 0;
    // Draws the overlaid buttons of an overlay window anew, as the layout has them.
    virtual void set_window_controls_layout(std::string_view label,
                                            const ControlsLayout& layout) = 0;
    virtual std::optional<WindowGeometry> window_geometry(std::string_view label) = 0;
    virtual void minimize_window(std::string_view label) = 0;
    // Puts the window below the others.
    virtual void lower_window(std::string_view label) = 0;
    // Opens the window's menus, as F10 does.
    virtual void open_menus(std::string_view label) = 0;
    virtual std::optional<bool> is_maximized(std::string_view label) = 0;  // nothing: unknown
    virtual void set_maximized(std::string_view label, bool maximized) = 0;
    // Lets the user move the window with the pointer, as a press on a title bar does.
    virtual void begin_window_move(std::string_view label) = 0;
    // Whether the window has the keyboard focus (is the active window); nothing: unknown.
    virtual std::optional<bool> is_window_focused(std::string_view label) = 0;
    // The work areas of the monitors that exist now (the screen less panels and docks), the
    // primary monitor first; the whole monitors where the display server tells no work area
    // (StartFacts::work_areas_known), and empty where it tells nothing.
    virtual std::vector<Rect> work_areas() = 0;

    // --- Web views -----------------------------------------------------------------------------
    // The web view of the labelled window; a missing window is ignored.
    virtual void navigate(std::string_view label, std::string_view url) = 0;
    virtual void set_page_zoom(std::string_view label, double factor) = 0;
    // Fire and forget: the result and any error are dropped.
    virtual void evaluate_script(std::string_view label, std::string_view script) = 0;
    // Loads the page the web view shows again, in a new web process when its own has ended.
    virtual void reload(std::string_view label) = 0;
    // Find in page: shows the window's find bar with its field focused and its text selected.
    virtual void show_find_bar(std::string_view label) = 0;
    // Goes to the next (or, backwards, the previous) match of the find bar's text; shows the
    // bar where it is hidden or empty.
    virtual void find_match(std::string_view label, bool backwards) = 0;
    // Takes the web view off the page it shows, from outside the page's reach: nothing the
    // page's scripts do can stop or redirect it.  Goes to the newest entry of the web view's
    // back list whose URL keep accepts (the entry's URL after any redirect), or loads fallback
    // when no entry does.
    virtual void leave_page(std::string_view label,
                            const std::function<bool(std::string_view url)>& keep,
                            std::string_view fallback) = 0;
    virtual std::string engine_user_agent() = 0;  // the engine's own default user agent

    // --- The main loop, its clock and the process ----------------------------------------------
    // Nothing the platform does runs a main loop inside another: what waits on the user answers
    // later, through a callback on the main loop.
    //
    // Runs the task once on the main loop after the delay.
    virtual void after(std::chrono::milliseconds delay, std::function<void()> task) = 0;
    // The main loop's clock, which only moves forward.
    virtual std::chrono::steady_clock::time_point now() = 0;
    // Ends the main loop, as the Quit item does: the process ends once the loop has.
    virtual void quit() = 0;
    // One line for whoever started the process (stderr).
    virtual void warn(std::string_view message) = 0;
    // Gives the memory the process's heap holds free back to the system.
    virtual void release_free_memory() = 0;

    // --- Files ---------------------------------------------------------------------------------
    // Files by path, read and written whole.
    //
    // A text file's whole contents; nothing when it is missing or cannot be read.
    virtual std::optional<std::string> read_file(const std::filesystem::path& file) = 0;
    // Replaces the whole file (a reader sees the old contents or the new, never a part),
    // making its folder when there is none; false when it could not.
    virtual bool write_file(const std::filesystem::path& file, std::string_view contents) = 0;
    // Removes the file; true when there is no such file afterwards.
    virtual bool remove_file(const std::filesystem::path& file) = 0;
    // The user's Downloads folder, which may not exist yet; nothing when there is none.
    virtual std::optional<std::filesystem::path> downloads_dir() = 0;
    // Adds the file to the desktop's recently used files, where file managers and docks show
    // what just arrived.
    virtual void add_recent_file(const std::filesystem::path& file) = 0;

    // --- Desktop services ----------------------------------------------------------------------
    // What the shell hands the desktop, best effort: where the desktop lacks a service, nothing
    // shows.
    //
    // Whether the desktop knows the app (a desktop entry for its id, or a sandboxed app), which
    // notifications need to carry its name and icon and to come back to it when clicked.
    virtual bool is_installed_app() = 0;
    // Shows a notification under the id, with its buttons where the desktop draws them;
    // clicking it calls handle_notification_clicked, a button handle_notification_button.  The
    // title and body are text, shown as given (no markup).  False when it could not be handed
    // to the desktop (no session bus).
    virtual bool post_notification(std::string_view id, std::string_view title,
                                   std::string_view body,
                                   const std::vector<NotificationButton>& buttons) = 0;
    // The count on the app's launcher icon; nothing removes it.
    virtual void set_launcher_badge(std::optional<std::int64_t> count) = 0;
    // The progress bar on the app's launcher icon, from 0 to 1; nothing hides it.
    virtual void set_launcher_progress(std::optional<double> progress) = 0;
    // Shows the icon, or changes what it shows, where the desktop has a panel or tray that
    // shows status icons, now or once one appears; elsewhere nothing shows.  A click on it calls
    // handle_status_icon_activated, a choice in its menu handle_status_menu_chosen.
    virtual void set_status_icon(const StatusIcon& icon) = 0;
    // Whether a panel or tray that shows status icons is there now: a status-icon watcher on
    // the session bus with a host registered with it.
    virtual bool has_status_icon_host() = 0;
    // Hands the URL to the desktop's default handler for it (browser, mail client...); done runs
    // later, once, with false when no app took it (none is set up for such links, or it failed
    // to start).
    virtual void open_external(std::string_view url, std::function<void(bool opened)> done) = 0;
    // The folder of the user's login-start entries, which the desktop starts at login
    // ($XDG_CONFIG_HOME/autostart; in a sandbox the desktop's own, read only); nothing: unknown.
    virtual std::optional<std::filesystem::path> autostart_dir() = 0;
    // Asks the desktop (the Background portal) to start the command at login, or no longer;
    // the desktop writes its entry in the autostart folder when it agrees.
    virtual void request_login_start(bool on, const std::vector<std::string>& command_line) = 0;

    // --- Dialogs -------------------------------------------------------------------------------
    // Modal over the labelled window, over no window when it has gone.  What came of one comes
    // back once, through a callback on the main loop.
    //
    // Asks the user a yes-or-no question in a small dialog; the answer comes later, nothing when
    // the user closed the dialog without choosing.
    virtual void ask_user(std::string_view label, const Question& question,
                          std::function<void(std::optional<bool>)> answer) = 0;
    // Prints the window's page through the print dialog; done runs when printing is over, with
    // the error's text when printing failed, nothing when the page went to the printer or the
    // user cancelled.  With no such window it runs at once, with an error's text.
    virtual void print_page(std::string_view label,
                            std::function<void(std::optional<std::string> error)> done) = 0;

    // --- The desktop's settings ----------------------------------------------------------------
    // Read when needed: the user may change them while the app runs.
    //
    // What a double click on a title bar does on this desktop, as the desktop names it
    // ("toggle-maximize", "minimize", "none", ...).
    virtual std::string titlebar_double_click_action() = 0;
    // Where this desktop puts a window's title-bar buttons, as GTK's decoration layout names it
    // ("appmenu:close", ...).
    virtual std::string decoration_layout() = 0;
};

}  // namespace tallowmere
