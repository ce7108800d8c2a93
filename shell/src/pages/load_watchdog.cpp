#include "pages/load_watchdog.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "policy/policy.h"
#include "windows/assets.h"

namespace tallowmere {

void arm(App& app, std::string_view label, const url::Url& target) {
    LoadWatch& watch = app.state.page_loads.watches[std::string(label)];
    ++watch.generation;
    watch.started = false;
    watch.asked = false;
    watch.target = target.href();
    // Only the newest navigation of a window may send the probe: an older timer finds another
    // generation and lets it be.
    const std::uint64_t generation = watch.generation;
    app.platform.after(load_watch_limit,
                       [&app, label = std::string(label), target = target.href(), generation] {
                           const auto found = app.state.page_loads.watches.find(label);
                           if (found == app.state.page_loads.watches.end()) return;
                           if (found->second.generation != generation || found->second.started)
                               return;
                           if (!app.platform.has_window(label)) return;
                           if (shown_page_can_go_offline(app.state, label)) {
                               app.platform.evaluate_script(label, probe_script(target));
                           } else {
                               app.platform.navigate(label, offline_page_for(target));
                           }
                       });
}

void mark_started(App& app, std::string_view label) {
    const auto found = app.state.page_loads.watches.find(std::string(label));
    if (found != app.state.page_loads.watches.end()) found->second.started = true;
}

void mark_stopped(App& app, std::string_view label, std::string_view url) {
    const auto found = app.state.page_loads.watches.find(std::string(label));
    const auto stopped = url::parse(url);
    if (found != app.state.page_loads.watches.end() && stopped &&
        stopped->href() == found->second.target) {
        found->second.started = true;
    }
}

void mark_asked(App& app, std::string_view label) {
    const auto found = app.state.page_loads.watches.find(std::string(label));
    if (found == app.state.page_loads.watches.end() || found->second.started) return;
    found->second.started = true;
    found->second.asked = true;
}

std::optional<std::string> take_asked_target(App& app, std::string_view label) {
    const auto found = app.state.page_loads.watches.find(std::string(label));
    if (found == app.state.page_loads.watches.end() || !found->second.asked) return std::nullopt;
    found->second.asked = false;
    return found->second.target;
}

bool is_watching(const AppState& state, std::string_view label) {
    const auto found = state.page_loads.watches.find(std::string(label));
    return found != state.page_loads.watches.end() && !found->second.started;
}

void note_shown_page(App& app, std::string_view label, std::string_view url) {
    app.state.page_loads.shown[std::string(label)] = std::string(url);
}

bool shown_page_can_go_offline(const AppState& state, std::string_view label) {
    const auto found = state.page_loads.shown.find(std::string(label));
    if (found == state.page_loads.shown.end()) return false;
    const auto page = url::parse(found->second);
    return page && is_command_page(*page);
}

std::string probe_script(std::string_view target) {
    const std::string quoted = nlohmann::json(std::string(target))
                                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return "window.__tmDesktop && window.__tmDesktop.checkReachable(" + quoted + ")";
}

}  // namespace tallowmere
