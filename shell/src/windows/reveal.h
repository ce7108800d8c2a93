// How a window comes forward when something reveals it: presented where it is, or unmapped and
// mapped afresh when that is the only way back from a minimize.
#pragma once

#include <optional>
#include <string_view>

#include "app/app.h"

namespace tallowmere {

enum class RevealWay {
    // Shown if hidden, unminimized, raised and given the focus, on the surface it has.
    present,
    // Unmapped and mapped again first: a new surface, which the compositor places anew.
    remap,
};

// minimized: whether the shown window is minimized, nothing where the display server does not
// say; undoes_minimize: whether the display server lets an application undo a minimize (X11 does,
// Wayland has no such request).  A window that is merely not the active one is presented:
// remapping it would lose its place and surface for nothing.
RevealWay reveal_way(std::optional<bool> minimized, bool undoes_minimize);

// Brings the labelled window forward the way reveal_way chooses.
void reveal_window(App& app, std::string_view label);

}  // namespace tallowmere
