// The process entry: refuses to start without a display, else runs the app.
#include <gtk/gtk.h>

#include <cstdio>

#include "build_settings.h"
#include "platform/gtk/application.h"

namespace {

bool has_value(const char* name) {
    const char* value = g_getenv(name);
    return value != nullptr && *value != '\0';
}

// Checked before GTK is asked, so that a headless start ends with one line, not a warning flood.
bool display_available() {
    if (!has_value("DISPLAY") && !has_value("WAYLAND_DISPLAY")) return false;
    return gtk_init_check() != FALSE;
}

}  // namespace

int main(int argc, char** argv) {
    if (!display_available()) {
        std::fprintf(
            stderr,
            "%.*s needs a graphical desktop: no display found (DISPLAY / WAYLAND_DISPLAY).\n",
            static_cast<int>(tallowmere::settings::product_name.size()),
            tallowmere::settings::product_name.data());
        return 1;
    }
    return tallowmere::gtk::run_application(argc, argv);
}
