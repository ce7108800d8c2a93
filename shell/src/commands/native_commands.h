// The native commands pages may call, each with its contract; the dispatcher has already
// checked the page and typed the arguments.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"

namespace tallowmere {

// Each gives the rejection's text when the command fails, else nothing (the page gets null).
// Printing gives it to done once the print dialog and the printing are over.
void desktop_print(App& app, std::string_view label,
                   std::function<void(std::optional<std::string> error)> done);
// What printing's rejection says when the engine fails without a reason, and when the window
// closed between the command and the platform's print dialog.
inline constexpr std::string_view printing_failed_text = "printing failed";
inline constexpr std::string_view print_window_gone_text = "There is no such window.";
void desktop_notify(App& app, std::string_view title, std::string_view body);
void desktop_offline(App& app, std::string_view label, std::string_view address);
void desktop_remember(App& app, std::string_view label, std::string_view address);
void desktop_set_badge(App& app, std::string_view label, std::optional<std::int64_t> count);
std::optional<std::string> desktop_open_external(App& app, std::string_view address);
void desktop_titlebar_double_click(App& app, std::string_view label);
void window_start_drag(App& app, std::string_view label);

inline constexpr std::size_t notification_title_limit = 200;
inline constexpr std::size_t notification_body_limit = 1000;

}  // namespace tallowmere
