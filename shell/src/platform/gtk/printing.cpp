#include "platform/gtk/printing.h"

namespace tallowmere::gtk {

namespace {

struct PrintRun {
    GMainLoop* loop = nullptr;
    bool finished = false;
    std::optional<std::string> error;
};

void stop(PrintRun& run) {
    run.finished = true;
    if (g_main_loop_is_running(run.loop)) g_main_loop_quit(run.loop);
}

void on_failed(WebKitPrintOperation*, GError* error, gpointer data) {
    static_cast<PrintRun*>(data)->error = error != nullptr ? error->message : "printing failed";
}

void on_finished(WebKitPrintOperation*, gpointer data) {
    stop(*static_cast<PrintRun*>(data));
}

// A view destroyed while the page is being printed may never report the end.
void on_view_destroyed(GtkWidget*, gpointer data) {
    stop(*static_cast<PrintRun*>(data));
}

}  // namespace

std::optional<std::string> print_web_view(WebKitWebView* web_view, GtkWindow* window) {
    // Held across the dialog and the wait, in which the window may close.
    g_object_ref(web_view);
    g_object_ref(window);
    WebKitPrintOperation* operation = webkit_print_operation_new(web_view);
    PrintRun run;
    run.loop = g_main_loop_new(nullptr, FALSE);
    g_signal_connect(operation, "failed", G_CALLBACK(on_failed), &run);
    g_signal_connect(operation, "finished", G_CALLBACK(on_finished), &run);
    g_signal_connect(web_view, "destroy", G_CALLBACK(on_view_destroyed), &run);

    // The engine reports a failure only after the dialog returned, while the page is printed.
    if (webkit_print_operation_run_dialog(operation, window) ==
            WEBKIT_PRINT_OPERATION_RESPONSE_PRINT &&
        !run.finished) {
        g_main_loop_run(run.loop);
    }

    g_signal_handlers_disconnect_by_data(operation, &run);
    g_signal_handlers_disconnect_by_data(web_view, &run);
    g_object_unref(operation);
    g_main_loop_unref(run.loop);
    g_object_unref(window);
    g_object_unref(web_view);
    return run.error;
}

}  // namespace tallowmere::gtk
