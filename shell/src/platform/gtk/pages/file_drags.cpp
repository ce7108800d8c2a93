#include "platform/gtk/pages/file_drags.h"

#include <filesystem>
#include <vector>

#include "pages/file_drops.h"

namespace tallowmere::gtk {
namespace {

struct FileDragWatch {
    WindowHandle* handle = nullptr;
    // The drag whose files are read or known (compared, never used), and those files.
    GdkDrop* drop = nullptr;
    std::vector<std::filesystem::path> files;
    GCancellable* reading = nullptr;
};

void forget(gpointer data) {
    auto* watch = static_cast<FileDragWatch*>(data);
    if (watch->reading != nullptr) {
        g_cancellable_cancel(watch->reading);
        g_object_unref(watch->reading);
    }
    delete watch;
}

void on_files_read(GObject* source, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    const GValue* value = gdk_drop_read_value_finish(GDK_DROP(source), result, &error);
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        g_error_free(error);
        return;
    }
    g_clear_error(&error);
    auto& watch = *static_cast<FileDragWatch*>(data);
    g_clear_object(&watch.reading);
    watch.files.clear();
    if (value != nullptr && G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST)) {
        for (GSList* item = static_cast<GSList*>(g_value_get_boxed(value)); item != nullptr;
             item = item->next) {
            // Files of no local path (another machine's) cannot be read by the shell.
            if (char* path = g_file_get_path(G_FILE(item->data)); path != nullptr) {
                watch.files.emplace_back(path);
                g_free(path);
            }
        }
    }
    handle_file_drag(*watch.handle->app, watch.handle->label, watch.files);
}

// Reads the files of a drag the first time it is seen over the view.  A drag that started in
// the shell itself (a page's own) carries no file the person chose: it counts as none.
void follow(GtkDropControllerMotion* controller, FileDragWatch& watch) {
    GdkDrop* drop = gtk_drop_controller_motion_get_drop(controller);
    if (drop == nullptr || drop == watch.drop) return;
    watch.drop = drop;
    watch.files.clear();
    if (watch.reading != nullptr) {
        g_cancellable_cancel(watch.reading);
        g_clear_object(&watch.reading);
    }
    if (gdk_drop_get_drag(drop) != nullptr ||
        !gdk_content_formats_contain_gtype(gdk_drop_get_formats(drop), GDK_TYPE_FILE_LIST)) {
        handle_file_drag(*watch.handle->app, watch.handle->label, {});
        return;
    }
    watch.reading = g_cancellable_new();
    gdk_drop_read_value_async(drop, GDK_TYPE_FILE_LIST, G_PRIORITY_DEFAULT, watch.reading,
                              on_files_read, &watch);
}

void on_enter(GtkDropControllerMotion* controller, double, double, gpointer data) {
    follow(controller, *static_cast<FileDragWatch*>(data));
}

void on_motion(GtkDropControllerMotion* controller, double, double, gpointer data) {
    follow(controller, *static_cast<FileDragWatch*>(data));
}

// The drag left the view, by a drop or not: what it carried stays askable for a while from now.
void on_leave(GtkDropControllerMotion*, gpointer data) {
    auto& watch = *static_cast<FileDragWatch*>(data);
    if (!watch.files.empty())
        handle_file_drag(*watch.handle->app, watch.handle->label, watch.files);
    watch.drop = nullptr;
}

}  // namespace

void watch_file_drags(WindowHandle& handle) {
    GtkEventController* controller = gtk_drop_controller_motion_new();
    // Before the view's own drop target, which may end the event's way.
    gtk_event_controller_set_propagation_phase(controller, GTK_PHASE_CAPTURE);
    auto* watch = new FileDragWatch;
    watch->handle = &handle;
    g_object_set_data_full(G_OBJECT(controller), "tm-file-drags", watch, forget);
    g_signal_connect(controller, "enter", G_CALLBACK(on_enter), watch);
    g_signal_connect(controller, "motion", G_CALLBACK(on_motion), watch);
    g_signal_connect(controller, "leave", G_CALLBACK(on_leave), watch);
    gtk_widget_add_controller(GTK_WIDGET(handle.web_view), controller);
}

}  // namespace tallowmere::gtk
