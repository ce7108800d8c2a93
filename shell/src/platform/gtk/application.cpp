#include "platform/gtk/application.h"

#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "build_settings.h"
#include "desktop/open_at_login.h"
#include "lifecycle/deep_links.h"
#include "lifecycle/lifecycle.h"
#include "lifecycle/setup.h"
#include "platform/gtk/app_folders.h"
#include "platform/gtk/files.h"
#include "platform/gtk/gtk_platform.h"
#include "platform/gtk/rendering.h"
#include "platform/gtk/windows/window_position.h"

namespace tallowmere::gtk {

namespace {

// What the primary instance runs: the platform and the core's App on it.  A launch that only
// hands over to the primary instance never builds it, and so never opens a display.
struct Running {
    Running(GtkApplication* application, bool gpu_compositing, const StartFacts& facts)
        : platform(application, gpu_compositing), app{platform, facts} {
        platform.attach(app);
    }
    GtkPlatform platform;
    App app;
    bool set_up = false;
};

struct ShellApplication {
    GtkApplication parent_instance;
    Running* running;
    int exit_status;
    bool gpu_compositing;  // decided before GTK starts
    bool hidden;           // started with the hidden-start option (a start at login)
};

struct ShellApplicationClass {
    GtkApplicationClass parent_class;
};

G_DEFINE_TYPE(ShellApplication, shell_application, GTK_TYPE_APPLICATION)

ShellApplication* shell_application(gpointer application) {
    return G_TYPE_CHECK_INSTANCE_CAST(application, shell_application_get_type(), ShellApplication);
}

void report_missing_display() {
    std::fprintf(stderr, "%s\n", missing_display_text().c_str());
}

// A logout, `kill` or Ctrl+C in a terminal quits like the Quit item, so the window's geometry
// is written on the way out.
gboolean on_quit_signal(gpointer application) {
    g_application_quit(G_APPLICATION(application));
    return G_SOURCE_CONTINUE;
}

void on_quit_action(GSimpleAction*, GVariant*, gpointer application) {
    g_application_quit(G_APPLICATION(application));
}

// The Quit item's action; its key comes with the menus.
void add_quit_action(GtkApplication* application) {
    GSimpleAction* quit = g_simple_action_new("quit", nullptr);
    g_signal_connect(quit, "activate", G_CALLBACK(on_quit_action), application);
    g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(quit));
    g_object_unref(quit);
}

// What the core is told once about this run; the display is open by now.
StartFacts find_start_facts(bool hidden) {
    GdkDisplay* display = gdk_display_get_default();
    return {.data_folder = app_data_dir(),
            .in_sandbox = in_flatpak(),
            .executable = running_executable(),
            .work_areas_known = display != nullptr && display_places_windows(display),
            .display_undoes_minimize = display != nullptr && display_undoes_minimize(display),
            .launched_hidden = hidden};
}

// links: what the first launch was opened with, if anything.
void set_up(ShellApplication& self, const std::vector<std::string>& links) {
    self.running->set_up = true;
    std::string error;
    if (!setup(self.running->app, links, error)) {
        g_printerr("%s: %s\n", std::string(settings::product_name).c_str(), error.c_str());
        self.exit_status = 1;
        g_application_quit(G_APPLICATION(&self));
    }
}

// Only the primary instance starts up; GTK's own start-up would end the process with a bare
// warning when the display cannot be opened.
void shell_application_startup(GApplication* application) {
    if (!gtk_init_check()) {
        report_missing_display();
        std::exit(1);
    }
    G_APPLICATION_CLASS(shell_application_parent_class)->startup(application);
    // The name notifications and the desktop show for the app (GLib's default is the program's
    // file name).
    g_set_application_name(std::string(settings::product_name).c_str());
    auto& self = *shell_application(application);
    self.running = new Running(GTK_APPLICATION(application), self.gpu_compositing,
                               find_start_facts(self.hidden));
    self.running->platform.start();
    add_quit_action(GTK_APPLICATION(application));
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        g_unix_signal_add(signal_number, on_quit_signal, application);
    }
}

// A start at login while the app already runs changes nothing: the running app is not asked to
// come forward.  Otherwise the start goes on, and the primary instance remembers the option.
gint shell_application_handle_local_options(GApplication* application, GVariantDict* options) {
    const std::string option(hidden_start_option);
    if (!g_variant_dict_contains(options, option.c_str())) return -1;
    // Set before registering, which starts the primary instance up in this very call.
    shell_application(application)->hidden = true;
    GError* error = nullptr;
    if (!g_application_register(application, nullptr, &error)) {
        g_printerr("%s\n", error->message);
        g_error_free(error);
        return 1;
    }
    if (g_application_get_is_remote(application)) return 0;
    return -1;
}

void shell_application_activate(GApplication* application) {
    auto& self = *shell_application(application);
    if (!self.running->set_up) {
        set_up(self, {});
    } else {
        handle_reopen(self.running->app);
    }
}

void shell_application_open(GApplication* application, GFile** files, int count, const char*) {
    auto& self = *shell_application(application);
    std::vector<std::string> uris;
    for (int i = 0; i < count; ++i) {
        gchar* uri = g_file_get_uri(files[i]);
        uris.emplace_back(uri);
        g_free(uri);
    }
    if (!self.running->set_up) {
        set_up(self, uris);
    } else {
        handle_opened_links(self.running->app, uris);
    }
}

void shell_application_shutdown(GApplication* application) {
    auto& self = *shell_application(application);
    if (self.running != nullptr) {
        if (self.running->set_up) handle_shutdown(self.running->app);
        self.running->platform.close_all_windows();
    }
    G_APPLICATION_CLASS(shell_application_parent_class)->shutdown(application);
}

void shell_application_finalize(GObject* object) {
    delete std::exchange(shell_application(object)->running, nullptr);
    G_OBJECT_CLASS(shell_application_parent_class)->finalize(object);
}

void shell_application_class_init(ShellApplicationClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = shell_application_finalize;
    G_APPLICATION_CLASS(klass)->startup = shell_application_startup;
    G_APPLICATION_CLASS(klass)->handle_local_options = shell_application_handle_local_options;
    G_APPLICATION_CLASS(klass)->activate = shell_application_activate;
    G_APPLICATION_CLASS(klass)->open = shell_application_open;
    G_APPLICATION_CLASS(klass)->shutdown = shell_application_shutdown;
}

void shell_application_init(ShellApplication* self) {
    self->running = nullptr;
    self->exit_status = 0;
    self->gpu_compositing = false;
    self->hidden = false;
}

}  // namespace

int run_application(int argc, char** argv) {
    const bool gpu_compositing = choose_rendering_for_this_machine();
    GObject* application = G_OBJECT(g_object_new(shell_application_get_type(),           //
                                                 "application-id",                       //
                                                 std::string(settings::app_id).c_str(),  //
                                                 "flags", G_APPLICATION_HANDLES_OPEN, nullptr));
    shell_application(application)->gpu_compositing = gpu_compositing;
    const std::string hidden(hidden_start_option);
    const std::string description(hidden_start_option_description);
    g_application_add_main_option(G_APPLICATION(application), hidden.c_str(), 0, G_OPTION_FLAG_NONE,
                                  G_OPTION_ARG_NONE, description.c_str(), nullptr);
    int status = g_application_run(G_APPLICATION(application), argc, argv);
    if (shell_application(application)->exit_status != 0) {
        status = shell_application(application)->exit_status;
    }
    g_object_unref(application);
    return status;
}

}  // namespace tallowmere::gtk
