// How the shell's windows and pages are drawn on this machine: chosen once, before GTK starts,
// from what the glue finds out about the GPU and what the user already chose.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere {

struct RenderingFacts {
    // The kernel driver of each DRM render node (/dev/dri/renderD*), one entry a node; an
    // empty name where the node's driver could not be told.
    std::vector<std::string> render_node_drivers{};
    // The NVIDIA proprietary kernel module is loaded.
    bool nvidia_module_loaded = false;
    // The rendering variables (of rendering_variables()) that are set in the environment.
    std::vector<std::string> variables_set{};
    // GTK is 4.16 or later, where GDK_DISABLE took over from GDK_DEBUG's gl-disable.
    bool toolkit_reads_gdk_disable = false;
};

struct RenderingVariable {
    std::string_view name;
    std::string_view value;
};

struct RenderingChoice {
    // What to set in the environment, for GTK and the engine's processes, which inherit it.
    std::vector<RenderingVariable> variables{};
    // Whether the engine composites pages on the GPU: there is a render node.
    bool gpu_compositing = false;
};

// The variables through which the user chooses how GTK and the engine draw; the glue tells
// which of them are set.
std::span<const std::string_view> rendering_variables();

// Every variable and value choose_rendering may give: what the programs the shell launches
// must not inherit from it.
std::span<const RenderingVariable> shell_rendering_variables();

RenderingChoice choose_rendering(const RenderingFacts& facts);

}  // namespace tallowmere
