#include "lifecycle/rendering_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace tallowmere {
namespace {

using Variables = std::map<std::string, std::string>;

Variables chosen(const RenderingFacts& facts) {
    Variables variables;
    for (const RenderingVariable& v : choose_rendering(facts).variables)
        variables.emplace(std::string(v.name), std::string(v.value));
    return variables;
}

const Variables cpu_drawing = {{"GDK_DEBUG", "gl-disable"},
                               {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}};
const Variables shared_memory = {{"WEBKIT_DMABUF_RENDERER_FORCE_SHM", "1"}};

TEST(RenderingChoice, FromTheDriversOfTheRenderNodes) {
    struct Case {
        const char* name;
        RenderingFacts facts;
        Variables expected;
        bool gpu_compositing;
    } cases[] = {
        {"no render node", {{}, false, {}}, cpu_drawing, false},
        // A module without a node to draw on is no GPU to composite on.
        {"NVIDIA module, no node", {{}, true, {}}, cpu_drawing, false},
        {"Intel", {{"i915"}, false, {}}, {}, true},
        {"AMD", {{"amdgpu"}, false, {}}, {}, true},
        {"a virtual machine's GPU", {{"virtio-pci"}, false, {}}, {}, true},
        {"nouveau", {{"nouveau"}, false, {}}, {}, true},
        {"NVIDIA's driver", {{"nvidia"}, true, {}}, shared_memory, true},
        {"NVIDIA's driver, its module not seen", {{"nvidia"}, false, {}}, shared_memory, true},
        // Laptops: an Intel or AMD GPU beside an NVIDIA one.
        {"Intel and NVIDIA's driver", {{"i915", "nvidia"}, true, {}}, shared_memory, true},
        {"AMD and nouveau", {{"amdgpu", "nouveau"}, false, {}}, {}, true},
        // The module loaded, and nodes whose drivers are known not to be it.
        {"Intel, NVIDIA's module for another card", {{"i915"}, true, {}}, {}, true},
        // Nodes whose driver /sys does not tell (a sandbox): the module decides.
        {"unknown driver, NVIDIA's module", {{""}, true, {}}, shared_memory, true},
        {"unknown driver, no NVIDIA module", {{"", ""}, false, {}}, {}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chosen(c.facts), c.expected) << c.name;
        EXPECT_EQ(choose_rendering(c.facts).gpu_compositing, c.gpu_compositing) << c.name;
    }
}

TEST(RenderingChoice, AVariableTheUserSetLeavesThatPartToTheUser) {
    const std::vector<std::string> none;
    const std::vector<std::string> nvidia = {"nvidia"};
    struct Case {
        std::vector<std::string> drivers;
        const char* set;
        Variables expected;
    } cases[] = {
        // Any of the engine's own variables leaves the engine to the user, GTK's to GTK.
        {none, "WEBKIT_DISABLE_DMABUF_RENDERER", {{"GDK_DEBUG", "gl-disable"}}},
        {none, "WEBKIT_DMABUF_RENDERER_FORCE_SHM", {{"GDK_DEBUG", "gl-disable"}}},
        {none, "WEBKIT_DISABLE_COMPOSITING_MODE", {{"GDK_DEBUG", "gl-disable"}}},
        {none, "WEBKIT_SKIA_ENABLE_CPU_RENDERING", {{"GDK_DEBUG", "gl-disable"}}},
        {none, "GDK_DEBUG", {{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}}},
        {none, "GSK_RENDERER", {{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}}},
        {none, "GDK_DISABLE", {{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}}},
        {nvidia, "WEBKIT_DISABLE_DMABUF_RENDERER", {}},
        {nvidia, "WEBKIT_DMABUF_RENDERER_FORCE_SHM", {}},
        {nvidia, "WEBKIT_DISABLE_COMPOSITING_MODE", {}},
        {nvidia, "WEBKIT_SKIA_ENABLE_CPU_RENDERING", {}},
        // GTK's own choice says nothing about the engine's.
        {nvidia, "GSK_RENDERER", shared_memory},
        {nvidia, "GDK_DEBUG", shared_memory},
        // Other variables are no choice of rendering.
        {nvidia, "WEBKIT_DEBUG", shared_memory},
        {none, "LIBGL_ALWAYS_SOFTWARE", cpu_drawing},
    };
    for (const Case& c : cases) {
        const RenderingFacts facts{c.drivers, !c.drivers.empty(), {c.set}};
        EXPECT_EQ(chosen(facts), c.expected)
            << c.set << " set, " << c.drivers.size() << " render nodes";
    }
}

TEST(RenderingChoice, GtkFrom416OnIsKeptOffOpenGLAndVulkanThroughGdkDisable) {
    RenderingFacts facts;
    facts.toolkit_reads_gdk_disable = true;
    EXPECT_EQ(chosen(facts),
              (Variables{{"GDK_DISABLE", "gl,vulkan"}, {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}}));
    facts.variables_set = {"GDK_DEBUG"};
    EXPECT_EQ(chosen(facts), (Variables{{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}}));
}

TEST(RenderingChoice, TheGlueAsksForEveryVariableTheChoiceReadsAndCanUndoWhatItSets) {
    const auto asked = rendering_variables();
    const auto is_asked = [&](std::string_view name) {
        return std::ranges::find(asked, name) != asked.end();
    };
    for (const char* name : {"GDK_DEBUG", "GDK_DISABLE", "GSK_RENDERER",
                             "WEBKIT_DISABLE_DMABUF_RENDERER", "WEBKIT_DMABUF_RENDERER_FORCE_SHM",
                             "WEBKIT_DISABLE_COMPOSITING_MODE", "WEBKIT_SKIA_ENABLE_CPU_RENDERING"})
        EXPECT_TRUE(is_asked(name)) << name;
    const auto undone = shell_rendering_variables();
    for (const RenderingFacts& facts : {RenderingFacts{}, RenderingFacts{{}, false, {}, true},
                                        RenderingFacts{{"nvidia"}, true, {}}}) {
        for (const RenderingVariable& set : choose_rendering(facts).variables) {
            EXPECT_TRUE(std::ranges::any_of(undone,
                                            [&](const RenderingVariable& v) {
                                                return v.name == set.name && v.value == set.value;
                                            }))
                << set.name << " is taken off for launched apps";
        }
    }
}

}  // namespace
}  // namespace tallowmere
