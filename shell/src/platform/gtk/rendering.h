// How windows and web pages are drawn on this machine.
#pragma once

#include <gio/gio.h>

namespace tallowmere::gtk {

// Whether the machine has a GPU that the engine's compositing can use: a DRM render node.
// Without one, OpenGL is a software rasteriser, and compositing through it costs the web
// process some 50 MB and more CPU than drawing the page directly.
bool gpu_compositing_available();

// Without a GPU, keeps GTK and the engine off OpenGL altogether: GTK draws with cairo and the
// engine hands its pages over in shared memory instead of GL buffers. Runs before GTK starts,
// as both read their environment then (and the engine's processes inherit it); a variable the
// user set is left as it is. Returns gpu_compositing_available().
bool prefer_cpu_rendering_without_gpu();

// The programs the shell starts (the browser, the mail client) choose their own way of
// drawing: the launch context drops what prefer_cpu_rendering_without_gpu set.
void leave_rendering_to_launched_apps(GAppLaunchContext* context);

}  // namespace tallowmere::gtk
