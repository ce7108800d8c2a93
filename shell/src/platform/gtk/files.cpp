#include "platform/gtk/files.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>

namespace tallowmere::gtk {

bool in_flatpak() {
    return g_file_test("/.flatpak-info", G_FILE_TEST_EXISTS);
}

std::optional<std::string> read_text_file(const std::filesystem::path& file) {
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(file.c_str(), &contents, &length, nullptr)) return std::nullopt;
    std::string text(contents, length);
    g_free(contents);
    return text;
}

bool replace_text_file(const std::filesystem::path& file, std::string_view contents) {
    if (g_mkdir_with_parents(file.parent_path().c_str(), 0700) != 0) return false;
    return g_file_set_contents(file.c_str(), contents.data(), static_cast<gssize>(contents.size()),
                               nullptr) != FALSE;
}

bool remove_text_file(const std::filesystem::path& file) {
    return g_remove(file.c_str()) == 0 || errno == ENOENT;
}

std::optional<std::filesystem::path> running_executable() {
    gchar* target = g_file_read_link("/proc/self/exe", nullptr);
    if (target == nullptr) return std::nullopt;
    std::filesystem::path path(target);
    g_free(target);
    return path;
}

}  // namespace tallowmere::gtk
