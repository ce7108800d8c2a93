#include "platform/gtk/app_folders.h"

#include <glib.h>

#include <string>

#include "build_settings.h"

namespace tallowmere::gtk {

namespace {

std::optional<std::filesystem::path> app_folder(const char* base) {
    if (base == nullptr || *base == '\0') return std::nullopt;
    return std::filesystem::path(base) / std::string(settings::app_id);
}

}  // namespace

std::optional<std::filesystem::path> app_data_dir() {
    return app_folder(g_get_user_data_dir());
}

std::optional<std::filesystem::path> app_cache_dir() {
    return app_folder(g_get_user_cache_dir());
}

}  // namespace tallowmere::gtk
