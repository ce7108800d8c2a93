#include "platform/gtk/pages/question_dialog.h"

#include <string>
#include <utility>

#include "build_settings.h"

namespace tallowmere::gtk {

namespace {

using Answer = std::function<void(std::optional<bool>)>;

// Owned by the dialog: a dialog destroyed without a response (its parent window went away)
// still answers, so that nobody waits for it forever.
struct Pending {
    Answer answer;
    bool given = false;
    void give(std::optional<bool> choice) {
        if (std::exchange(given, true)) return;
        answer(choice);
    }
};

void on_response(GtkDialog* dialog, int response, gpointer data) {
    std::optional<bool> choice;
    if (response == GTK_RESPONSE_ACCEPT) choice = true;
    if (response == GTK_RESPONSE_REJECT) choice = false;
    static_cast<Pending*>(data)->give(choice);
    gtk_window_destroy(GTK_WINDOW(dialog));
}

void on_dialog_gone(gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    pending->give(std::nullopt);
    delete pending;
}

}  // namespace

// GtkMessageDialog is the desktop's own question dialog on GTK 4.8; later versions replace it
// with GtkAlertDialog.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
void show_question(GtkWindow* parent, const Question& question, Answer answer) {
    GtkWidget* dialog = gtk_message_dialog_new(
        parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", question.message.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                             question.detail.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), std::string(settings::product_name).c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), question.no.c_str(), GTK_RESPONSE_REJECT,
                           question.yes.c_str(), GTK_RESPONSE_ACCEPT, nullptr);
    auto* pending = new Pending{std::move(answer)};
    g_object_set_data_full(G_OBJECT(dialog), "tm-question", pending, on_dialog_gone);
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
    gtk_window_present(GTK_WINDOW(dialog));
}
G_GNUC_END_IGNORE_DEPRECATIONS

}  // namespace tallowmere::gtk
