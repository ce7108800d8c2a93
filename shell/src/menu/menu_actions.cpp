#include "menu/menu_actions.h"

#include <nlohmann/json.hpp>

#include "build_settings.h"
#include "commands/native_commands.h"
#include "desktop/open_at_login.h"
#include "menu/menu_model.h"
#include "policy/policy.h"
#include "windows/builders.h"
#include "windows/main_window.h"
#include "windows/reveal.h"
#include "windows/zoom.h"

namespace tallowmere {
namespace {

constexpr std::string_view back_script = "history.back()";
constexpr std::string_view forward_script = "history.forward()";

std::string script_string(std::string_view text) {
    return nlohmann::json(text).dump();
}

void in_target_window(App& app, void (*action)(App&, const std::string&)) {
    if (const auto label = target_window(app)) action(app, *label);
}

}  // namespace

std::string support_url() {
    return "https://" + std::string(settings::service_domain) + "/support";
}

std::optional<std::string> target_window(App& app) {
    for (const auto& label : app.platform.window_labels()) {
        if (app.platform.is_window_focused(label).value_or(false)) return label;
    }
    if (app.platform.has_window(main_label)) return std::string(main_label);
    return std::nullopt;
}

std::string section_jump_script(std::string_view section) {
    return "window.__tmDesktop ? window.__tmDesktop.go(" + script_string(section) +
           ") : location.assign(" + script_string(default_start_url()) + ")";
}

void jump_to_section(App& app, std::string_view section) {
    reveal_main(app);
    if (!app.platform.has_window(main_label)) return;
    app.platform.evaluate_script(main_label, section_jump_script(section));
}

void open_help(App& app) {
    if (app.platform.has_window(help_label)) {
        reveal_window(app, help_label);
        return;
    }
    if (!build_secondary_window(app, help_label, support_url(), help_item_label())) {
        open_in_main(app, support_url());
    }
}

void handle_menu_event(App& app, std::string_view id) {
    if (id == "help") return open_help(app);
    if (id == "print") {
        // A failed print shows nothing, as the command's caller would.
        return in_target_window(app, [](App& a, const std::string& label) {
            desktop_print(a, label, [](const std::optional<std::string>&) {});
        });
    }
    if (id == "reload") {
        return in_target_window(app,
                                [](App& a, const std::string& label) { a.platform.reload(label); });
    }
    if (id == "back") {
        return in_target_window(app, [](App& a, const std::string& label) {
            a.platform.evaluate_script(label, back_script);
        });
    }
    if (id == "forward") {
        return in_target_window(app, [](App& a, const std::string& label) {
            a.platform.evaluate_script(label, forward_script);
        });
    }
    if (id == "find") {
        return in_target_window(
            app, [](App& a, const std::string& label) { a.platform.show_find_bar(label); });
    }
    if (id == "find-next" || id == "find-previous") {
        const bool backwards = id == "find-previous";
        if (const auto label = target_window(app)) app.platform.find_match(*label, backwards);
        return;
    }
    if (id == "zoom-in") return step_zoom(app, ZoomAction::in);
    if (id == "zoom-out") return step_zoom(app, ZoomAction::out);
    if (id == "zoom-reset") return step_zoom(app, ZoomAction::reset);
    if (id == "settings") return jump_to_section(app, "settings");
    if (id == open_at_login_action) return toggle_open_at_login(app);
    for (const auto& row : section_table) {
        if (id == row.id) return jump_to_section(app, row.section);
    }
}

}  // namespace tallowmere
