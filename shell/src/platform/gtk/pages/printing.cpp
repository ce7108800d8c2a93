#include "platform/gtk/pages/printing.h"

#include <gtk/gtkunixprint.h>

#include <string>
#include <utility>

#include "commands/native_commands.h"

namespace tallowmere::gtk {

namespace {

// What the engine lays out itself when it prints a page, rather than leaving it to the printer.
constexpr auto engine_capabilities = static_cast<GtkPrintCapabilities>(
    GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_COLLATE |
    GTK_PRINT_CAPABILITY_REVERSE | GTK_PRINT_CAPABILITY_SCALE | GTK_PRINT_CAPABILITY_NUMBER_UP |
    GTK_PRINT_CAPABILITY_NUMBER_UP_LAYOUT);

// One page's printing, from the dialog to the engine's end of it.  Its signal handlers get it as
// their data; it is freed when done has run.
struct PrintJob {
    WebKitWebView* web_view = nullptr;  // held
    GtkWindow* window = nullptr;        // held
    WebKitPrintOperation* operation = nullptr;
    PrintDone done;
    GtkPrintUnixDialog* dialog = nullptr;  // while the user chooses
    bool answered = false;                 // the dialog's answer is being taken
    bool printing = false;
    // Nothing more is printed: the view went away, or the engine ended the operation.
    bool over = false;
    int response = GTK_RESPONSE_NONE;
    std::optional<std::string> error;
};

void finish(PrintJob* job) {
    g_signal_handlers_disconnect_by_data(job->operation, job);
    g_signal_handlers_disconnect_by_data(job->web_view, job);
    g_object_unref(job->operation);
    g_object_unref(job->window);
    g_object_unref(job->web_view);
    PrintDone done = std::move(job->done);
    std::optional<std::string> error = std::move(job->error);
    delete job;
    done(std::move(error));
}

// The user's choices go to the operation when they chose to print.  The dialog is destroyed
// here, once.
bool take_choice(PrintJob& job) {
    GtkPrintUnixDialog* dialog = std::exchange(job.dialog, nullptr);
    const bool print = job.response == GTK_RESPONSE_OK;
    if (print) {
        GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(dialog);
        webkit_print_operation_set_print_settings(job.operation, settings);
        g_object_unref(settings);
        webkit_print_operation_set_page_setup(job.operation,
                                              gtk_print_unix_dialog_get_page_setup(dialog));
    }
    gtk_window_destroy(GTK_WINDOW(dialog));
    g_object_unref(dialog);
    return print;
}

// Runs once the signal that answered the dialog has been handled to its end, as GTK still
// works on the dialog until then.
gboolean after_answer(gpointer data) {
    auto* job = static_cast<PrintJob*>(data);
    if (take_choice(*job) && !job->over) {
        // The printer named in the settings gets the page; the engine reports the end after a
        // failure too.
        job->printing = true;
        webkit_print_operation_print(job->operation);
    } else {
        finish(job);
    }
    return G_SOURCE_REMOVE;
}

void answer(PrintJob& job, int response) {
    if (job.answered) return;
    job.answered = true;
    job.response = response;
    g_signal_handlers_disconnect_by_data(job.dialog, &job);
    g_idle_add(after_answer, &job);
}

void on_response(GtkDialog*, int response, gpointer data) {
    answer(*static_cast<PrintJob*>(data), response);
}

void on_failed(WebKitPrintOperation*, GError* error, gpointer data) {
    static_cast<PrintJob*>(data)->error =
        error != nullptr ? std::string(error->message) : std::string(printing_failed_text);
}

// The engine has ended the operation, or the view is gone, from which nothing is printed: an
// open dialog closes unanswered, and printing under way is not waited for.
void stop(PrintJob& job) {
    job.over = true;
    if (job.printing) {
        finish(&job);
    } else if (job.dialog != nullptr) {
        answer(job, GTK_RESPONSE_NONE);
    }
}

void on_finished(WebKitPrintOperation*, gpointer data) {
    stop(*static_cast<PrintJob*>(data));
}

void on_view_destroyed(GtkWidget*, gpointer data) {
    stop(*static_cast<PrintJob*>(data));
}

// The dialog is the shell's own rather than the engine's, so that its lifetime is ours: the
// engine's own dialog, closed with Escape, is destroyed a second time.
void open_dialog(PrintJob& job) {
    job.dialog = GTK_PRINT_UNIX_DIALOG(gtk_print_unix_dialog_new(nullptr, job.window));
    g_object_ref_sink(job.dialog);
    gtk_window_set_modal(GTK_WINDOW(job.dialog), TRUE);
    // Closing the dialog answers it; it is destroyed once the answer is taken.
    gtk_window_set_hide_on_close(GTK_WINDOW(job.dialog), TRUE);
    gtk_print_unix_dialog_set_embed_page_setup(job.dialog, TRUE);
    gtk_print_unix_dialog_set_manual_capabilities(job.dialog, engine_capabilities);
    g_signal_connect(job.dialog, "response", G_CALLBACK(on_response), &job);
    gtk_window_present(GTK_WINDOW(job.dialog));
}

}  // namespace

void print_web_view(WebKitWebView* web_view, GtkWindow* window, PrintDone done) {
    // Held across the dialog and the printing, in which the window may close.
    auto* job = new PrintJob{};
    job->web_view = WEBKIT_WEB_VIEW(g_object_ref(web_view));
    job->window = GTK_WINDOW(g_object_ref(window));
    job->operation = webkit_print_operation_new(web_view);
    job->done = std::move(done);
    g_signal_connect(job->operation, "failed", G_CALLBACK(on_failed), job);
    g_signal_connect(job->operation, "finished", G_CALLBACK(on_finished), job);
    g_signal_connect(web_view, "destroy", G_CALLBACK(on_view_destroyed), job);
    open_dialog(*job);
}

}  // namespace tallowmere::gtk
