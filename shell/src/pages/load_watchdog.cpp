#include "pages/load_watchdog.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "policy/policy.h"
#include "windows/assets.h"

namespace tallowmere {

namespace {

LoadWatch* find_watch(AppState& state, std::string_view label) {
    const auto found = state.windows.find(label);
    if (found == state.windows.end() || !found->second.watch) return nullptr;
    return &*found->second.watch;
}

}  // namespace

void arm(App& app, std::string_view label, const url::Url& target) {
    auto& watch = window_record(app.state, label).watch;
    if (!watch) watch.emplace();
    ++watch->generation;
    watch->started = false;
    watch->asked = false;
    watch->target = target.href();
    // Only the newest navigation of a window may send the probe: an older timer finds another
    // generation, or a window closed since, and lets it be.
    const std::uint64_t generation = watch->generation;
    app.platform.after(load_watch_limit,
                       [&app, label = std::string(label), target = target.href(), generation] {
                           const LoadWatch* found = find_watch(app.state, label);
                           if (found == nullptr) return;
                           if (found->generation != generation || found->started) return;
                           if (!app.platform.has_window(label)) return;
                           if (shown_page_can_go_offline(app.state, label)) {
                               app.platform.evaluate_script(label, probe_script(target));
                           } else {
                               app.platform.navigate(label, offline_page_for(target));
                           }
                       });
}

void mark_started(App& app, std::string_view label) {
    if (LoadWatch* watch = find_watch(app.state, label)) watch->started = true;
}

void mark_stopped(App& app, std::string_view label, std::string_view url) {
    LoadWatch* watch = find_watch(app.state, label);
    const auto stopped = url::parse(url);
    if (watch != nullptr && stopped && stopped->href() == watch->target) watch->started = true;
}

void mark_asked(App& app, std::string_view label) {
    LoadWatch* watch = find_watch(app.state, label);
    if (watch == nullptr || watch->started) return;
    watch->started = true;
    watch->asked = true;
}

std::optional<std::string> take_asked_target(App& app, std::string_view label) {
    LoadWatch* watch = find_watch(app.state, label);
    if (watch == nullptr || !watch->asked) return std::nullopt;
    watch->asked = false;
    return watch->target;
}

bool is_watching(const AppState& state, std::string_view label) {
    const WindowRecord* record = find_window_record(state, label);
    return record != nullptr && record->watch && !record->watch->started;
}

bool shown_page_can_go_offline(const AppState& state, std::string_view label) {
    const WindowRecord* record = find_window_record(state, label);
    if (record == nullptr) return false;
    const auto page = url::parse(record->committed);
    return page && is_command_page(*page);
}

std::string probe_script(std::string_view target) {
    const std::string quoted = nlohmann::json(std::string(target))
                                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return "window.__tmDesktop && window.__tmDesktop.checkReachable(" + quoted + ")";
}

}  // namespace tallowmere
