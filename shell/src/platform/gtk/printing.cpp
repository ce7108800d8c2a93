#include "platform/gtk/printing.h"

#include <gtk/gtkunixprint.h>

namespace tallowmere::gtk {

namespace {

// What the engine lays out itself when it prints a page, rather than leaving it to the printer.
constexpr auto engine_capabilities = static_cast<GtkPrintCapabilities>(
    GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_COLLATE |
    GTK_PRINT_CAPABILITY_REVERSE | GTK_PRINT_CAPABILITY_SCALE | GTK_PRINT_CAPABILITY_NUMBER_UP |
    GTK_PRINT_CAPABILITY_NUMBER_UP_LAYOUT);

struct Wait {
    GMainLoop* loop = nullptr;
    int response = GTK_RESPONSE_NONE;
    bool finished = false;
    std::optional<std::string> error;
};

void on_response(GtkDialog*, int response, gpointer data) {
    auto& wait = *static_cast<Wait*>(data);
    wait.response = response;
    g_main_loop_quit(wait.loop);
}

void on_failed(WebKitPrintOperation*, GError* error, gpointer data) {
    static_cast<Wait*>(data)->error = error != nullptr ? error->message : "printing failed";
}

void stop(Wait& wait) {
    wait.finished = true;
    if (g_main_loop_is_running(wait.loop)) g_main_loop_quit(wait.loop);
}

void on_finished(WebKitPrintOperation*, gpointer data) {
    stop(*static_cast<Wait*>(data));
}

// Nothing is printed from a view that is gone; its end is not waited for.
void on_view_destroyed(GtkWidget*, gpointer data) {
    stop(*static_cast<Wait*>(data));
}

// The print dialog, run to its answer; when the user chose to print, their choices go to the
// operation.  The dialog is the shell's own rather than the engine's, so that its lifetime is
// ours: the engine's own dialog, closed with Escape, is destroyed a second time.
bool choose_printing(WebKitPrintOperation* operation, GtkWindow* window, Wait& wait) {
    auto* dialog = GTK_PRINT_UNIX_DIALOG(gtk_print_unix_dialog_new(nullptr, window));
    g_object_ref_sink(dialog);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    // Closing the dialog answers it; it is destroyed here, once.
    gtk_window_set_hide_on_close(GTK_WINDOW(dialog), TRUE);
    gtk_print_unix_dialog_set_embed_page_setup(dialog, TRUE);
    gtk_print_unix_dialog_set_manual_capabilities(dialog, engine_capabilities);
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), &wait);
    gtk_window_present(GTK_WINDOW(dialog));
    g_main_loop_run(wait.loop);

    const bool print = wait.response == GTK_RESPONSE_OK;
    if (print) {
        GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(dialog);
        webkit_print_operation_set_print_settings(operation, settings);
        g_object_unref(settings);
        webkit_print_operation_set_page_setup(operation,
                                              gtk_print_unix_dialog_get_page_setup(dialog));
    }
    g_signal_handlers_disconnect_by_data(dialog, &wait);
    gtk_window_destroy(GTK_WINDOW(dialog));
    g_object_unref(dialog);
    return print;
}

}  // namespace

std::optional<std::string> print_web_view(WebKitWebView* web_view, GtkWindow* window) {
    // Held across the dialog and the printing, in which the window may close.
    g_object_ref(web_view);
    g_object_ref(window);
    WebKitPrintOperation* operation = webkit_print_operation_new(web_view);
    Wait wait;
    wait.loop = g_main_loop_new(nullptr, FALSE);
    g_signal_connect(operation, "failed", G_CALLBACK(on_failed), &wait);
    g_signal_connect(operation, "finished", G_CALLBACK(on_finished), &wait);
    g_signal_connect(web_view, "destroy", G_CALLBACK(on_view_destroyed), &wait);

    if (choose_printing(operation, window, wait) && !wait.finished) {
        // The printer named in the settings gets the page; the engine reports the end after a
        // failure too.
        webkit_print_operation_print(operation);
        if (!wait.finished) g_main_loop_run(wait.loop);
    }

    g_signal_handlers_disconnect_by_data(operation, &wait);
    g_signal_handlers_disconnect_by_data(web_view, &wait);
    g_object_unref(operation);
    g_main_loop_unref(wait.loop);
    g_object_unref(window);
    g_object_unref(web_view);
    return wait.error;
}

}  // namespace tallowmere::gtk
