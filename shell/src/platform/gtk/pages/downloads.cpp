#include "platform/gtk/pages/downloads.h"

#include <gtk/gtk.h>

#include <cstdint>
#include <string>

#include "desktop/download_handling.h"
#include "pages/page_events.h"
#include "platform/gtk/window_handle.h"

namespace tallowmere::gtk {

namespace {

struct FollowedDownload {
    App* app;
    std::uint64_t id;
    std::string url;
    bool failed = false;
};

FollowedDownload& followed(gpointer data) {
    return *static_cast<FollowedDownload*>(data);
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
    auto& d = followed(data);
    const auto destination =
        handle_download_destination(*d.app, d.id, d.url, suggested != nullptr ? suggested : "");
    if (!destination) return FALSE;
    // A claimed name is an empty file of ours; anything else at the path is not, and the
    // engine must fail rather than write over it.
    webkit_download_set_allow_overwrite(download, destination->reserved ? TRUE : FALSE);
    webkit_download_set_destination(download, destination->path.c_str());
    return TRUE;
}

void on_received_data(WebKitDownload* download, guint64, gpointer data) {
    auto& d = followed(data);
    std::optional<std::uint64_t> total;
    if (WebKitURIResponse* response = webkit_download_get_response(download)) {
        if (const guint64 length = webkit_uri_response_get_content_length(response); length > 0)
            total = length;
    }
    handle_download_progress(*d.app, d.id, webkit_download_get_received_data_length(download),
                             total);
}

// A failed download is reported as finished too, right after.
void on_failed(WebKitDownload*, GError*, gpointer data) {
    followed(data).failed = true;
}

void on_finished(WebKitDownload* download, gpointer data) {
    auto& d = followed(data);
    std::optional<std::filesystem::path> file;
    if (const char* destination = webkit_download_get_destination(download);
        destination != nullptr && *destination != '\0') {
        file = destination;
    }
    handle_download_finished(*d.app, d.id, d.url, file, !d.failed);
    g_signal_handlers_disconnect_by_data(download, data);
}

}  // namespace

void follow_download(App& app, WebKitDownload* download) {
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
    const std::string url = uri != nullptr ? uri : "";
    // A download a window's page started runs only if the core lets it; one without a window
    // (none here starts so) is the session's own.
    if (WebKitWebView* view = webkit_download_get_web_view(download)) {
        const auto* handle =
            static_cast<WindowHandle*>(g_object_get_data(G_OBJECT(view), "tm-window"));
        if (handle == nullptr || !decide_started_download(app, handle->label, url)) {
            webkit_download_cancel(download);
            return;
        }
    }
    auto* d = new FollowedDownload{&app, handle_download_started(app, url), url};
    g_object_set_data_full(G_OBJECT(download), "tm-download", d,
                           [](gpointer data) { delete static_cast<FollowedDownload*>(data); });
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), d);
    g_signal_connect(download, "received-data", G_CALLBACK(on_received_data), d);
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), d);
    g_signal_connect(download, "finished", G_CALLBACK(on_finished), d);
}

std::optional<std::filesystem::path> downloads_folder() {
    if (const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
        folder != nullptr && *folder != '\0') {
        return std::filesystem::path(folder);
    }
    const char* home = g_get_home_dir();
    if (home == nullptr || *home == '\0') return std::nullopt;
    return std::filesystem::path(home) / "Downloads";
}

void add_to_recent_files(const std::filesystem::path& file) {
    gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    if (uri == nullptr) return;
    gtk_recent_manager_add_item(gtk_recent_manager_get_default(), uri);
    g_free(uri);
}

}  // namespace tallowmere::gtk
