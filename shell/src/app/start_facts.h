// What the process knows about itself when it starts and what stays so for the whole run: the
// glue finds it once, before the first window, and the core only reads it.
#pragma once

#include <filesystem>
#include <optional>

namespace tallowmere {

struct StartFacts {
    // The app's data folder; nothing where the desktop names none, and the shell then keeps
    // nothing across runs.
    std::optional<std::filesystem::path> data_folder = std::nullopt;
    // In a sandbox (Flatpak) the app cannot write the desktop's autostart folder, and asks the
    // desktop to start it at login instead.
    bool in_sandbox = false;
    // The executable the process runs, as installed; nothing when it cannot be told.
    std::optional<std::filesystem::path> executable = std::nullopt;
    // Whether Platform::work_areas gives work areas and windows go where their options place
    // them (X11); false where it gives whole monitors and the compositor alone places windows
    // (Wayland).
    bool work_areas_known = false;
    // Whether the display server lets an application undo a minimize (X11); on Wayland only the
    // compositor or a fresh mapping brings a minimized window back.
    bool display_undoes_minimize = false;
    // Started with the hidden-start option (a start at login).
    bool launched_hidden = false;
};

}  // namespace tallowmere
