#include "windows/reveal.h"

namespace tallowmere {

RevealWay reveal_way(std::optional<bool> minimized, bool undoes_minimize) {
    // Not known to be minimized: most likely behind another window, which a present mends.
    return minimized.value_or(false) && !undoes_minimize ? RevealWay::remap : RevealWay::present;
}

void reveal_window(App& app, std::string_view label) {
    if (!app.platform.has_window(label)) return;
    const auto way =
        reveal_way(app.platform.is_minimized(label), app.facts.display_undoes_minimize);
    // The unminimize first: a toolkit may otherwise ask for the minimize again on the new map.
    app.platform.unminimize_window(label);
    if (way == RevealWay::remap) app.platform.remap_window(label);
    app.platform.show_window(label);
    app.platform.focus_window(label);
}

}  // namespace tallowmere
