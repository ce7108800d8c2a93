#include "platform/gtk/windows/site_strip.h"

#include <algorithm>

#include <string>

#include "pages/navigation.h"
#include "platform/gtk/network_session.h"
#include "windows/controls_band.h"
#include "windows/site_strip.h"

namespace tallowmere::gtk {

namespace {

void set_accessible_name(GtkWidget* widget, const std::string& name) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   name.c_str(), -1);
}

void on_back_clicked(GtkButton*, gpointer data) {
    auto& handle = *static_cast<WindowHandle*>(data);
    go_back_to_service(*handle.app, handle.label);
}

}  // namespace

GtkWidget* new_site_strip(WindowHandle& handle, bool under_controls) {
    SiteStripWidgets& widgets = handle.site_strip;
    widgets.back = gtk_button_new_from_icon_name("go-previous-symbolic");
    gtk_widget_add_css_class(widgets.back, "flat");
    gtk_widget_set_valign(widgets.back, GTK_ALIGN_CENTER);
    g_signal_connect(widgets.back, "clicked", G_CALLBACK(on_back_clicked), &handle);

    widgets.lock = gtk_image_new();
    widgets.host = gtk_label_new(nullptr);
    // A long host keeps its end, which says whose site it is.
    gtk_label_set_ellipsize(GTK_LABEL(widgets.host), PANGO_ELLIPSIZE_START);
    gtk_label_set_selectable(GTK_LABEL(widgets.host), FALSE);
    gtk_widget_set_hexpand(widgets.host, TRUE);
    gtk_widget_set_halign(widgets.host, GTK_ALIGN_START);

    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_add_css_class(row, "site-strip");
    gtk_box_append(GTK_BOX(row), widgets.back);
    gtk_box_append(GTK_BOX(row), widgets.lock);
    gtk_box_append(GTK_BOX(row), widgets.host);
    widgets.row = row;
    fit_site_strip_to_bands(handle, ControlsBand{});
    if (under_controls) gtk_widget_set_size_request(row, -1, static_cast<int>(lights_bottom));

    // Dragged, it moves the window, as the title bar it stands in does.
    widgets.strip = gtk_window_handle_new();
    gtk_window_handle_set_child(GTK_WINDOW_HANDLE(widgets.strip), row);
    gtk_widget_set_visible(widgets.strip, FALSE);
    return widgets.strip;
}

void fit_site_strip_to_bands(WindowHandle& handle, const ControlsBand& band) {
    GtkWidget* row = handle.site_strip.row;
    if (row == nullptr) return;
    constexpr double edge = 6.0;
    gtk_widget_set_margin_start(row, static_cast<int>(std::max(band.left, edge)));
    gtk_widget_set_margin_end(row, static_cast<int>(std::max(band.right, edge)));
}

void show_site_strip(WindowHandle& handle, const std::optional<SiteStrip>& strip) {
    SiteStripWidgets& widgets = handle.site_strip;
    if (widgets.strip == nullptr) return;
    gtk_widget_set_visible(widgets.strip, strip ? TRUE : FALSE);
    if (!strip) return;
    gtk_label_set_text(GTK_LABEL(widgets.host), strip->host.c_str());
    gtk_image_set_from_icon_name(GTK_IMAGE(widgets.lock), strip->secure
                                                              ? "channel-secure-symbolic"
                                                              : "channel-insecure-symbolic");
    gtk_widget_set_tooltip_text(widgets.lock, strip->lock_name.c_str());
    set_accessible_name(widgets.lock, strip->lock_name);
    gtk_widget_set_tooltip_text(widgets.back, strip->back_name.c_str());
    set_accessible_name(widgets.back, strip->back_name);
}

bool has_trusted_certificate(WebKitWebView* web_view) {
    GTlsCertificate* certificate = nullptr;
    GTlsCertificateFlags errors = G_TLS_CERTIFICATE_NO_FLAGS;
    if (webkit_web_view_get_tls_info(web_view, &certificate, &errors) == FALSE) return false;
    // The test build's certificate is one the session was told to trust for its hosts, as the
    // system's authorities are for the product's.
    return errors == G_TLS_CERTIFICATE_NO_FLAGS || is_test_certificate(certificate);
}

}  // namespace tallowmere::gtk
