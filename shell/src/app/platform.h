// The one interface through which the core reaches windows, web views, the main loop and the
// desktop.  The GTK implementation is glue only; unit tests use a recording fake.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere {

struct Size {
    int width = 0;
    int height = 0;
};

// Everything needed to build a window with its web view.
struct WindowSpec {
    std::string label;
    std::string url;  // first page, loaded at once
    std::string title;
    Size inner_size;
    Size min_inner_size;
    bool centred = false;
    bool visible = true;
    // Undecorated, with the window controls drawn over the top-left corner of the page.
    bool overlay_title_bar = false;
    std::string user_agent;
    // Runs in the top frame of every page, before the page's own scripts.
    std::string bridge_script;
};

// A window's geometry as the window-state file keeps it.
struct WindowGeometry {
    Size size;
    std::optional<int> x;  // position only where the display server lets us place windows
    std::optional<int> y;
    bool maximized = false;
};

class Platform {
public:
    virtual ~Platform() = default;

    // Windows, found by label.  Operations are best effort: a missing window or a failed
    // operation is ignored by the implementation.
    virtual bool build_window(const WindowSpec& spec, std::string& error) = 0;
    virtual bool has_window(std::string_view label) = 0;
    virtual void show_window(std::string_view label) = 0;
    virtual void hide_window(std::string_view label) = 0;
    virtual void focus_window(std::string_view label) = 0;
    virtual void unminimize_window(std::string_view label) = 0;
    virtual std::optional<bool> is_fullscreen(std::string_view label) = 0;  // nothing: unknown
    virtual void set_fullscreen(std::string_view label, bool fullscreen) = 0;
    virtual void set_window_title(std::string_view label, std::string_view title) = 0;
    virtual std::optional<WindowGeometry> window_geometry(std::string_view label) = 0;
    virtual void apply_window_geometry(std::string_view label, const WindowGeometry& geometry) = 0;

    // Web views.
    virtual void navigate(std::string_view label, std::string_view url) = 0;
    virtual void set_zoom(std::string_view label, double factor) = 0;
    // Fire and forget: the result and any error are dropped.
    virtual void evaluate_script(std::string_view label, std::string_view script) = 0;

    // Main loop: runs the task once on the main loop after the delay.
    virtual void after(std::chrono::milliseconds delay, std::function<void()> task) = 0;

    // Desktop.
    virtual std::optional<std::filesystem::path> data_dir() = 0;  // the app's data directory
    virtual std::vector<std::string> launch_urls() = 0;  // links the process was started with
    virtual std::string engine_user_agent() = 0;         // the engine's own default user agent
};

}  // namespace tallowmere
