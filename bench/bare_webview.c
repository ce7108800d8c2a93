/* The baseline for the benchmarks: the least a GTK4 window with a WebKitGTK web view needs to
 * show a page, with the same network set-up as the shell's test build (proxy and trusted test
 * certificate from TALLOWMERE_TEST_PROXY and TALLOWMERE_TEST_CERT) so that it reaches the same
 * stand-in service.
 *
 *   bare_webview <uri> [host...]      (the hosts the test certificate is trusted for)
 */
#include <gtk/gtk.h>
#include <webkit/webkit.h>

static gboolean running = TRUE;

static void on_destroy(GtkWidget* window, gpointer data) {
    (void)window;
    (void)data;
    running = FALSE;
}

static void use_test_network(WebKitNetworkSession* session, char** hosts, int host_count) {
    const char* proxy = g_getenv("TALLOWMERE_TEST_PROXY");
    const char* cert_path = g_getenv("TALLOWMERE_TEST_CERT");
    if (proxy && *proxy) {
        WebKitNetworkProxySettings* settings = webkit_network_proxy_settings_new(proxy, NULL);
        webkit_network_session_set_proxy_settings(session, WEBKIT_NETWORK_PROXY_MODE_CUSTOM,
                                                  settings);
        webkit_network_proxy_settings_free(settings);
    }
    if (cert_path && *cert_path) {
        GError* error = NULL;
        GTlsCertificate* cert = g_tls_certificate_new_from_file(cert_path, &error);
        if (!cert) {
            g_printerr("bare_webview: %s\n", error->message);
            g_error_free(error);
            return;
        }
        for (int i = 0; i < host_count; i++)
            webkit_network_session_allow_tls_certificate_for_host(session, cert, hosts[i]);
        g_object_unref(cert);
    }
}

int main(int argc, char** argv) {
    if (argc < 2) {
        g_printerr("usage: %s <uri> [host...]\n", argv[0]);
        return 2;
    }
    /* Gives the window a WM_CLASS, by which the benchmark finds it. */
    g_set_prgname("bare_webview");
    gtk_init();
    use_test_network(webkit_network_session_get_default(), argv + 2, argc - 2);

    GtkWidget* window = gtk_window_new();
    gtk_window_set_title(GTK_WINDOW(window), "Bare web view");
    gtk_window_set_default_size(GTK_WINDOW(window), 1360, 880);
    GtkWidget* view = webkit_web_view_new();
    gtk_window_set_child(GTK_WINDOW(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), NULL);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    gtk_window_present(GTK_WINDOW(window));

    while (running) g_main_context_iteration(NULL, TRUE);
    return 0;
}
