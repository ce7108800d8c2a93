#include "platform/gtk/display_check.h"

#include <glib.h>

#include <cstdio>

#include "build_settings.h"

namespace tallowmere::gtk {

namespace {

bool has_value(const char* name) {
    const char* value = g_getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

bool display_named() {
    return has_value("DISPLAY") || has_value("WAYLAND_DISPLAY");
}

void report_missing_display() {
    std::fprintf(stderr,
                 "%.*s needs a graphical desktop: no display found (DISPLAY / WAYLAND_DISPLAY).\n",
                 static_cast<int>(settings::product_name.size()), settings::product_name.data());
}

}  // namespace tallowmere::gtk
