#include "platform/gtk/rendering.h"

#include <gtk/gtk.h>

#include <cstring>
#include <string>

#include "lifecycle/rendering_choice.h"

namespace tallowmere::gtk {
namespace {

// The name of the kernel driver bound to a render node; empty where /sys does not tell.
std::string render_node_driver(const char* node) {
    const std::string link = std::string("/sys/class/drm/") + node + "/device/driver";
    gchar* target = g_file_read_link(link.c_str(), nullptr);
    if (target == nullptr) return {};
    gchar* name = g_path_get_basename(target);
    std::string driver(name);
    g_free(name);
    g_free(target);
    return driver;
}

RenderingFacts facts_of_this_machine() {
    RenderingFacts facts;
    if (GDir* dri = g_dir_open("/dev/dri", 0, nullptr)) {
        while (const char* name = g_dir_read_name(dri)) {
            if (std::strncmp(name, "renderD", 7) == 0)
                facts.render_node_drivers.push_back(render_node_driver(name));
        }
        g_dir_close(dri);
    }
    facts.nvidia_module_loaded = g_file_test("/proc/driver/nvidia/version", G_FILE_TEST_EXISTS) ||
                                 g_file_test("/sys/module/nvidia", G_FILE_TEST_EXISTS);
    facts.toolkit_reads_gdk_disable =
        gtk_get_major_version() > 4 ||
        (gtk_get_major_version() == 4 && gtk_get_minor_version() >= 16);
    for (std::string_view variable : rendering_variables()) {
        const std::string name(variable);
        if (g_getenv(name.c_str()) != nullptr) facts.variables_set.push_back(name);
    }
    return facts;
}

}  // namespace

bool choose_rendering_for_this_machine() {
    const RenderingChoice choice = choose_rendering(facts_of_this_machine());
    for (const RenderingVariable& variable : choice.variables) {
        g_setenv(std::string(variable.name).c_str(), std::string(variable.value).c_str(), FALSE);
    }
    return choice.gpu_compositing;
}

void leave_rendering_to_launched_apps(GAppLaunchContext* context) {
    if (context == nullptr) return;
    for (const RenderingVariable& variable : shell_rendering_variables()) {
        const std::string name(variable.name);
        const char* value = g_getenv(name.c_str());
        if (value != nullptr && value == variable.value)
            g_app_launch_context_unsetenv(context, name.c_str());
    }
}

}  // namespace tallowmere::gtk
