// How windows and web pages are drawn on this machine: the facts about the GPU, for the core's
// choice (lifecycle/rendering_choice.h), and the environment it gives.
#pragma once

#include <gio/gio.h>

namespace tallowmere::gtk {

// Sets what the core chooses from the machine's render nodes, their drivers and the rendering
// variables the user set. Runs before GTK starts, as both GTK and the engine read their
// environment then (and the engine's processes inherit it). Returns whether the engine
// composites pages on the GPU.
bool choose_rendering_for_this_machine();

// The programs the shell starts (the browser, the mail client) choose their own way of
// drawing: the launch context drops what choose_rendering_for_this_machine set.
void leave_rendering_to_launched_apps(GAppLaunchContext* context);

}  // namespace tallowmere::gtk
