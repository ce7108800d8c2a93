#include "lifecycle/rendering_choice.h"

#include <algorithm>
#include <array>

namespace tallowmere {
namespace {

constexpr std::array<std::string_view, 3> toolkit_variables = {"GDK_DEBUG", "GDK_DISABLE",
                                                               "GSK_RENDERER"};
constexpr std::array<std::string_view, 4> engine_variables = {
    "WEBKIT_DISABLE_DMABUF_RENDERER", "WEBKIT_DMABUF_RENDERER_FORCE_SHM",
    "WEBKIT_DISABLE_COMPOSITING_MODE", "WEBKIT_SKIA_ENABLE_CPU_RENDERING"};
constexpr std::array<std::string_view, 7> all_variables = {
    toolkit_variables[0], toolkit_variables[1], toolkit_variables[2], engine_variables[0],
    engine_variables[1],  engine_variables[2],  engine_variables[3]};

// Without a render node OpenGL is a software rasteriser: GTK draws with cairo, and the engine
// hands its pages over in shared memory instead of GL buffers, which saves the web process some
// 50 MB and CPU time.
constexpr RenderingVariable toolkit_without_gpu{"GDK_DEBUG", "gl-disable"};
// GTK 4.16 and later ignore gl-disable; Vulkan, which they would try next, is named too.
constexpr RenderingVariable newer_toolkit_without_gpu{"GDK_DISABLE", "gl,vulkan"};
constexpr RenderingVariable engine_without_gpu{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"};
// The engine's DMA-BUF renderer is known to fail under NVIDIA's proprietary driver (blank
// pages); shared memory keeps the GPU's compositing at the cost of a copy a frame.
constexpr RenderingVariable engine_on_nvidia{"WEBKIT_DMABUF_RENDERER_FORCE_SHM", "1"};
constexpr std::array<RenderingVariable, 4> every_choice = {
    toolkit_without_gpu, newer_toolkit_without_gpu, engine_without_gpu, engine_on_nvidia};

bool any_set(const RenderingFacts& facts, std::span<const std::string_view> names) {
    return std::ranges::any_of(names, [&](std::string_view name) {
        return std::ranges::find(facts.variables_set, name) != facts.variables_set.end();
    });
}

// Only NVIDIA's own driver, not nouveau. A node whose driver cannot be told counts as NVIDIA's
// where that module is loaded: a sandbox may show /dev/dri but hide /sys.
bool on_nvidia_driver(const RenderingFacts& facts) {
    return std::ranges::any_of(facts.render_node_drivers, [&](const std::string& driver) {
        return driver == "nvidia" || (driver.empty() && facts.nvidia_module_loaded);
    });
}

}  // namespace

std::span<const std::string_view> rendering_variables() {
    return all_variables;
}

std::span<const RenderingVariable> shell_rendering_variables() {
    return every_choice;
}

RenderingChoice choose_rendering(const RenderingFacts& facts) {
    RenderingChoice choice;
    choice.gpu_compositing = !facts.render_node_drivers.empty();
    const bool engine_left_to_user = any_set(facts, engine_variables);
    if (!choice.gpu_compositing) {
        if (!any_set(facts, toolkit_variables)) {
            choice.variables.push_back(facts.toolkit_reads_gdk_disable ? newer_toolkit_without_gpu
                                                                       : toolkit_without_gpu);
        }
        if (!engine_left_to_user) choice.variables.push_back(engine_without_gpu);
    } else if (on_nvidia_driver(facts) && !engine_left_to_user) {
        choice.variables.push_back(engine_on_nvidia);
    }
    return choice;
}

}  // namespace tallowmere
