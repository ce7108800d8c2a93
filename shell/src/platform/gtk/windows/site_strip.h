// The site strip: a bar of the shell's own above the web view, in the title-bar band, that says
// which host a page outside the service comes from, whether its connection is secure, and
// offers the way back.  The page cannot reach it or draw over it.
#pragma once

#include <optional>

#include "app/platform.h"
#include "platform/gtk/window_handle.h"
#include "windows/controls_band.h"

namespace tallowmere::gtk {

// The strip, hidden until the core shows it; under_controls: the overlaid window controls
// sit over its ends, which it keeps clear (fit_site_strip_to_bands).  Its widgets go to the
// handle.
GtkWidget* new_site_strip(WindowHandle& handle, bool under_controls);
// Over an overlay window the strip's row starts past the left band and ends before the right.
void fit_site_strip_to_bands(WindowHandle& handle, const ControlsBand& band);
void show_site_strip(WindowHandle& handle, const std::optional<SiteStrip>& strip);
// Whether the engine trusts the certificate of the page the view committed last and found no
// fault in it.
bool has_trusted_certificate(WebKitWebView* web_view);

}  // namespace tallowmere::gtk
