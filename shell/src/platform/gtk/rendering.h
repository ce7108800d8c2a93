// How web pages are drawn on this machine.
#pragma once

namespace tallowmere::gtk {

// Whether the machine has a GPU that the engine's compositing can use: a DRM render node.
// Without one, OpenGL is a software rasteriser, and compositing through it costs the web
// process some 50 MB and more CPU than drawing the page directly.
bool gpu_compositing_available();

}  // namespace tallowmere::gtk
