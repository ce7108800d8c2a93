#include "platform/gtk/application.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "app/lifecycle.h"
#include "build_settings.h"
#include "platform/gtk/display_check.h"
#include "platform/gtk/gtk_platform.h"

namespace tallowmere::gtk {

namespace {

// GtkApplication, except that start-up checks the display first.  GTK's own start-up would exit
// with a bare warning when the display cannot be opened; and only the primary instance starts
// up, so a second launch that just hands over to it never pays for opening a display.
struct ShellApplication {
    GtkApplication parent_instance;
};

struct ShellApplicationClass {
    GtkApplicationClass parent_class;
};

G_DEFINE_TYPE(ShellApplication, shell_application, GTK_TYPE_APPLICATION)

void shell_application_startup(GApplication* application) {
    if (!gtk_init_check()) {
        report_missing_display();
        std::exit(1);
    }
    G_APPLICATION_CLASS(shell_application_parent_class)->startup(application);
}

void shell_application_class_init(ShellApplicationClass* klass) {
    G_APPLICATION_CLASS(klass)->startup = shell_application_startup;
}

void shell_application_init(ShellApplication*) {}

GtkApplication* new_shell_application() {
    return GTK_APPLICATION(g_object_new(shell_application_get_type(),                             //
                                        "application-id", std::string(settings::app_id).c_str(),  //
                                        "flags", G_APPLICATION_HANDLES_OPEN,                      //
                                        nullptr));
}

class Application {
public:
    Application()
        : gtk_application_(new_shell_application()),
          platform_(gtk_application_),
          app_{platform_, AppState{}} {
        platform_.attach(app_);
        g_signal_connect(gtk_application_, "startup", G_CALLBACK(on_startup), this);
        g_signal_connect(gtk_application_, "activate", G_CALLBACK(on_activate), this);
        g_signal_connect(gtk_application_, "open", G_CALLBACK(on_open), this);
        g_signal_connect(gtk_application_, "shutdown", G_CALLBACK(on_shutdown), this);
    }

    ~Application() {
        platform_.close_all_windows();
        g_object_unref(gtk_application_);
    }

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    int run(int argc, char** argv) {
        int status = g_application_run(G_APPLICATION(gtk_application_), argc, argv);
        return exit_status_ != 0 ? exit_status_ : status;
    }

private:
    // Only the primary instance gets here; a second launch only forwards to it.
    static void on_startup(GApplication*, gpointer data) {
        auto& self = *static_cast<Application*>(data);
        self.platform_.start();
        self.add_quit_action();
    }

    static void on_activate(GApplication*, gpointer data) {
        auto& self = *static_cast<Application*>(data);
        if (!self.set_up_) {
            self.set_up();
        } else {
            handle_reopen(self.app_);
        }
    }

    static void on_open(GApplication*, GFile** files, int count, char*, gpointer data) {
        auto& self = *static_cast<Application*>(data);
        std::vector<std::string> uris;
        for (int i = 0; i < count; ++i) {
            gchar* uri = g_file_get_uri(files[i]);
            uris.emplace_back(uri);
            g_free(uri);
        }
        if (!self.set_up_) {
            self.platform_.set_launch_urls(std::move(uris));
            self.set_up();
        } else {
            self.received_deep_links_.insert(self.received_deep_links_.end(), uris.begin(),
                                             uris.end());
            self.hand_deep_links_to_core();
        }
    }

    static void on_shutdown(GApplication*, gpointer data) {
        auto& self = *static_cast<Application*>(data);
        if (self.set_up_) handle_shutdown(self.app_);
        self.platform_.close_all_windows();
    }

    static void on_quit(GSimpleAction*, GVariant*, gpointer data) {
        g_application_quit(G_APPLICATION(static_cast<Application*>(data)->gtk_application_));
    }

    void set_up() {
        set_up_ = true;
        std::string error;
        if (!setup(app_, error)) {
            g_printerr("%s: %s\n", std::string(settings::product_name).c_str(), error.c_str());
            exit_status_ = 1;
            g_application_quit(G_APPLICATION(gtk_application_));
        }
    }

    void add_quit_action() {
        GSimpleAction* quit = g_simple_action_new("quit", nullptr);
        g_signal_connect(quit, "activate", G_CALLBACK(on_quit), this);
        g_action_map_add_action(G_ACTION_MAP(gtk_application_), G_ACTION(quit));
        g_object_unref(quit);
        const char* accels[] = {"<Control>q", nullptr};
        gtk_application_set_accels_for_action(gtk_application_, "app.quit", accels);
    }

    // Links opened while the app runs.  Kept until the core takes them: deep-link handling is
    // not wired yet.
    void hand_deep_links_to_core() {}

    GtkApplication* gtk_application_;
    GtkPlatform platform_;
    App app_;
    bool set_up_ = false;
    int exit_status_ = 0;
    std::vector<std::string> received_deep_links_;
};

}  // namespace

int run_application(int argc, char** argv) {
    Application application;
    return application.run(argc, argv);
}

}  // namespace tallowmere::gtk
