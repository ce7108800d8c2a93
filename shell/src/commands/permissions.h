// Which pages may call which commands: every command in the table to the service's pages over
// https and to the shell's own launch page; the window drag alone to sign-in pages (the top
// frame of an identity provider's https page); nothing to anybody else.
#pragma once

#include <array>
#include <string_view>

namespace tallowmere {

// The platform's own command that pages use to start moving their window.
inline constexpr std::string_view start_window_drag_command = "window_start_drag";

inline constexpr std::array<std::string_view, 9> page_commands = {
    "desktop_dropped_files",  "desktop_notify",
    "desktop_offline",        "desktop_open_external",
    "desktop_print",          "desktop_remember",
    "desktop_set_badge",      "desktop_titlebar_double_click",
    start_window_drag_command};

// A local page: served from the shell's own assets (the app-asset scheme).
bool is_local_page(std::string_view sender_url);
// Whether the page at the URL may call the command.
bool page_may_call(std::string_view command, std::string_view sender_url);

}  // namespace tallowmere
