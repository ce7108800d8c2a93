// The one network session every web view shares: cookies, caches and storage of the app.
#pragma once

#include <webkit/webkit.h>

namespace tallowmere::gtk {

// A persistent session with its data and cache in the app's own XDG folders; the caller owns it.
WebKitNetworkSession* create_network_session();

// Whether the certificate is the one the session was told to trust for the test's hosts (the
// test build's TALLOWMERE_TEST_CERT); always false in the product.
bool is_test_certificate(GTlsCertificate* certificate);

}  // namespace tallowmere::gtk
