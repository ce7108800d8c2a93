#include "platform/gtk/rendering.h"

#include <gio/gio.h>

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

}  // namespace tallowmere::gtk
