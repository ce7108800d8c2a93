#include "platform/gtk/network_session.h"

#include <string>

#include "build_settings.h"
#include "platform/gtk/app_folders.h"

namespace tallowmere::gtk {

namespace {

#ifdef TM_TEST_SEAM
// The E2E build reaches its stand-in of the service through a local proxy and trusts the
// stand-in's certificate for the service's hosts and for any further host the test names in
// TALLOWMERE_TEST_HOSTS; the product build has none of this.
void use_test_proxy(WebKitNetworkSession* session) {
    const char* proxy = g_getenv("TALLOWMERE_TEST_PROXY");
    if (proxy == nullptr || *proxy == '\0') return;
    WebKitNetworkProxySettings* proxy_settings = webkit_network_proxy_settings_new(proxy, nullptr);
    webkit_network_session_set_proxy_settings(session, WEBKIT_NETWORK_PROXY_MODE_CUSTOM,
                                              proxy_settings);
    webkit_network_proxy_settings_free(proxy_settings);
}

// Further hosts the stand-in serves (foreign sites, sign-in hosts, deeper subdomains), so a
// test can show the shell any page over https.
void trust_for_test_hosts(WebKitNetworkSession* session, GTlsCertificate* certificate) {
    const char* hosts = g_getenv("TALLOWMERE_TEST_HOSTS");
    if (hosts == nullptr) return;
    gchar** names = g_strsplit(hosts, ",", -1);
    for (gchar** name = names; *name != nullptr; ++name) {
        if (**name != '\0')
            webkit_network_session_allow_tls_certificate_for_host(session, certificate, *name);
    }
    g_strfreev(names);
}

void trust_test_certificate(WebKitNetworkSession* session) {
    const char* cert_file = g_getenv("TALLOWMERE_TEST_CERT");
    if (cert_file == nullptr || *cert_file == '\0') return;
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
    trust_for_test_hosts(session, certificate);
    g_object_unref(certificate);
}
#endif

// The engine keeps cookies in memory only unless told where to store them; signing in should
// outlive a restart.
void keep_cookies(WebKitNetworkSession* session, const std::filesystem::path& data) {
    const std::string cookies = (data / "cookies.sqlite").string();
    webkit_cookie_manager_set_persistent_storage(webkit_network_session_get_cookie_manager(session),
                                                 cookies.c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
}

}  // namespace

bool is_test_certificate([[maybe_unused]] GTlsCertificate* certificate) {
#ifdef TM_TEST_SEAM
    const char* cert_file = g_getenv("TALLOWMERE_TEST_CERT");
    if (certificate == nullptr || cert_file == nullptr || *cert_file == '\0') return false;
    GTlsCertificate* trusted = g_tls_certificate_new_from_file(cert_file, nullptr);
    if (trusted == nullptr) return false;
    const bool same = g_tls_certificate_is_same(trusted, certificate) != FALSE;
    g_object_unref(trusted);
    return same;
#else
    return false;
#endif
}

WebKitNetworkSession* create_network_session() {
    const auto data = app_data_dir();
    const auto cache = app_cache_dir();
    // Without a folder of the app's own the engine uses its default one.
    WebKitNetworkSession* session = webkit_network_session_new(data ? data->c_str() : nullptr,
                                                               cache ? cache->c_str() : nullptr);
    if (data) keep_cookies(session, *data);

#ifdef TM_TEST_SEAM
    use_test_proxy(session);
    trust_test_certificate(session);
#endif
    return session;
}

}  // namespace tallowmere::gtk
