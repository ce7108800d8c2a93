#include "platform/gtk/menus/about_box.h"

#include "menu/menu_model.h"

namespace tallowmere::gtk {

namespace {

// The app's icon where it is installed; GTK shows a broken image for a name it lacks.
void set_logo(GtkAboutDialog* box, GApplication* application) {
    const char* icon = g_application_get_application_id(application);
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(box));
    if (icon != nullptr && gtk_icon_theme_has_icon(gtk_icon_theme_get_for_display(display), icon)) {
        gtk_about_dialog_set_logo_icon_name(box, icon);
    }
}

void show_about_box(GSimpleAction*, GVariant*, gpointer application) {
    const AboutInfo about = about_info();
    GtkWindow* parent = gtk_application_get_active_window(GTK_APPLICATION(application));
    GtkWidget* dialog = gtk_about_dialog_new();
    auto* box = GTK_ABOUT_DIALOG(dialog);
    gtk_about_dialog_set_program_name(box, about.name.c_str());
    gtk_about_dialog_set_version(box, about.version.c_str());
    gtk_about_dialog_set_copyright(box, about.copyright.c_str());
    gtk_about_dialog_set_website(box, about.website.c_str());
    gtk_about_dialog_set_website_label(box, about.website_label.c_str());
    set_logo(box, G_APPLICATION(application));
    if (parent != nullptr) gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
    gtk_window_set_hide_on_close(GTK_WINDOW(dialog), FALSE);
    gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace

void add_about_action(GtkApplication* application) {
    GSimpleAction* action = g_simple_action_new("about", nullptr);
    g_signal_connect(action, "activate", G_CALLBACK(show_about_box), application);
    g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action));
    g_object_unref(action);
}

}  // namespace tallowmere::gtk
