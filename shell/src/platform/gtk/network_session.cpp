#include "platform/gtk/network_session.h"

#include <string>

#include "build_settings.h"

namespace tallowmere::gtk {

namespace {

std::string app_folder(const char* base) {
    gchar* path = g_build_filename(base, std::string(settings::app_id).c_str(), nullptr);
    std::string folder = path;
    g_free(path);
    return folder;
}

#ifdef TM_TEST_SEAM
// The E2E build reaches its stand-in of the service through a local proxy and trusts the
// stand-in's certificate for the service's hosts and for any further host the test names in
// TALLOWMERE_TEST_HOSTS; the product build has none of this.
void apply_test_seam(WebKitNetworkSession* session) {
    if (const char* proxy = g_getenv("TALLOWMERE_TEST_PROXY"); proxy != nullptr && *proxy) {
        WebKitNetworkProxySettings* proxy_settings =
            webkit_network_proxy_settings_new(proxy, nullptr);
        webkit_network_session_set_proxy_settings(session, WEBKIT_NETWORK_PROXY_MODE_CUSTOM,
                                                  proxy_settings);
        webkit_network_proxy_settings_free(proxy_settings);
    }
    if (const char* cert_file = g_getenv("TALLOWMERE_TEST_CERT");
        cert_file != nullptr && *cert_file) {
        GError* error = nullptr;
        GTlsCertificate* certificate = g_tls_certificate_new_from_file(cert_file, &error);
        if (certificate == nullptr) {
            g_printerr("TALLOWMERE_TEST_CERT: %s\n", error->message);
            g_error_free(error);
            return;
        }
        for (std::string_view host :
             {settings::service_domain, settings::lumeq_host, settings::vorrel_host}) {
            webkit_network_session_allow_tls_certificate_for_host(session, certificate,
                                                                  std::string(host).c_str());
        }
        // Further hosts the stand-in serves (foreign sites, sign-in hosts, deeper subdomains),
        // so a test can show the shell any page over https.
        if (const char* hosts = g_getenv("TALLOWMERE_TEST_HOSTS"); hosts != nullptr) {
            gchar** names = g_strsplit(hosts, ",", -1);
            for (gchar** name = names; *name != nullptr; ++name) {
                if (**name != '\0') {
                    webkit_network_session_allow_tls_certificate_for_host(session, certificate,
                                                                          *name);
                }
            }
            g_strfreev(names);
        }
        g_object_unref(certificate);
    }
}
#endif

}  // namespace

WebKitNetworkSession* create_network_session() {
    std::string data = app_folder(g_get_user_data_dir());
    std::string cache = app_folder(g_get_user_cache_dir());
    WebKitNetworkSession* session = webkit_network_session_new(data.c_str(), cache.c_str());

    // The engine keeps cookies in memory only unless told where to store them; signing in
    // should outlive a restart.
    gchar* cookies = g_build_filename(data.c_str(), "cookies.sqlite", nullptr);
    webkit_cookie_manager_set_persistent_storage(webkit_network_session_get_cookie_manager(session),
                                                 cookies, WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    g_free(cookies);

#ifdef TM_TEST_SEAM
    apply_test_seam(session);
#endif
    return session;
}

}  // namespace tallowmere::gtk
