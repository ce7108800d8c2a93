#include "platform/gtk/rendering.h"

#include <gtk/gtk.h>

#include <cstring>

namespace tallowmere::gtk {

bool gpu_compositing_available() {
    GDir* dri = g_dir_open("/dev/dri", 0, nullptr);
    if (dri == nullptr) return false;
    bool found = false;
    while (const char* name = g_dir_read_name(dri)) {
        if (std::strncmp(name, "renderD", 7) == 0) {
            found = true;
            break;
        }
    }
    g_dir_close(dri);
    return found;
}

namespace {

struct Choice {
    const char* variable;
    const char* value;
};
// GTK 4.16 moved the switch from GDK_DEBUG to GDK_DISABLE, where Vulkan, which it would try
// next, has to be named too for GTK to draw with cairo.
constexpr Choice cpu_rendering[] = {
#if GTK_CHECK_VERSION(4, 16, 0)
    {"GDK_DISABLE", "gl,vulkan"},
#else
    {"GDK_DEBUG", "gl-disable"},
#endif
    {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}};

}  // namespace

bool prefer_cpu_rendering_without_gpu() {
    if (gpu_compositing_available()) return true;
    for (const Choice& choice : cpu_rendering) g_setenv(choice.variable, choice.value, FALSE);
    return false;
}

void leave_rendering_to_launched_apps(GAppLaunchContext* context) {
    if (context == nullptr) return;
    for (const Choice& choice : cpu_rendering) {
        if (g_strcmp0(g_getenv(choice.variable), choice.value) == 0)
            g_app_launch_context_unsetenv(context, choice.variable);
    }
}

}  // namespace tallowmere::gtk
