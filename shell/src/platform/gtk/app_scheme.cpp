#include "platform/gtk/app_scheme.h"

#include <string>

#include "build_settings.h"
#include "windows/assets.h"

namespace tallowmere::gtk {

namespace {

void serve_app_asset(WebKitURISchemeRequest* request, gpointer) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    std::optional<Asset> asset = app_asset(path != nullptr ? path : "");
    if (!asset) {
        GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s: not found",
                                    webkit_uri_scheme_request_get_uri(request));
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    // The assets are static data of the binary, so the stream borrows them without a copy.
    GInputStream* stream = g_memory_input_stream_new_from_data(
        asset->content.data(), static_cast<gssize>(asset->content.size()), nullptr);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(asset->content.size()),
                                     std::string(asset->mime_type).c_str());
    g_object_unref(stream);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context) {
    webkit_web_context_register_uri_scheme(context, std::string(settings::asset_scheme).c_str(),
                                           serve_app_asset, nullptr, nullptr);
}

}  // namespace tallowmere::gtk
