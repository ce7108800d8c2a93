#include "platform/gtk/gtk_platform.h"

#include <algorithm>
#include <utility>

#include "build_settings.h"
#include "lifecycle/lifecycle.h"
#include "platform/gtk/app_folders.h"
#include "platform/gtk/app_scheme.h"
#include "platform/gtk/appearance.h"
#include "platform/gtk/command_channel.h"
#include "platform/gtk/desktop_environment.h"
#include "platform/gtk/downloads.h"
#include "platform/gtk/menus.h"
#include "platform/gtk/network_session.h"
#include "platform/gtk/notifications.h"
#include "platform/gtk/printing.h"
#include "platform/gtk/question_dialog.h"
#include "platform/gtk/rendering.h"
#include "platform/gtk/web_view.h"
#include "platform/gtk/window_actions.h"
#include "platform/gtk/window_controls.h"
#include "platform/gtk/window_events.h"
#include "platform/gtk/window_position.h"

namespace tallowmere::gtk {

namespace {

using Task = std::function<void()>;

gboolean run_task_once(gpointer data) {
    (*static_cast<Task*>(data))();
    return G_SOURCE_REMOVE;
}

void delete_task(gpointer data) {
    delete static_cast<Task*>(data);
}

// The window manager has settled a moment after it moved a window; the window's maximized and
// full-screen state is known by then.
constexpr guint position_settle_ms = 300;

// What the window adds around its page (frame, title bar), measured with the page at its
// minimum size.
Size measure_frame(GtkWindow* window, const WindowOptions& options) {
    int width = 0;
    int height = 0;
    int unused = 0;
    gtk_widget_measure(GTK_WIDGET(window), GTK_ORIENTATION_HORIZONTAL, -1, &width, &unused, nullptr,
                       nullptr);
    gtk_widget_measure(GTK_WIDGET(window), GTK_ORIENTATION_VERTICAL, -1, &height, &unused, nullptr,
                       nullptr);
    return {std::max(0, width - options.min_inner_size.width),
            std::max(0, height - options.min_inner_size.height)};
}

// The window's size includes its frame, the page area's minimum does not: on a screen smaller
// than the minimum, where the window was given the whole screen, the page area gives way by the
// frame so that the frame does not push the window off the screen.
void fit_page_minimum(GtkWindow* window, GtkWidget* view, const WindowOptions& options) {
    gtk_widget_realize(GTK_WIDGET(window));
    const Size frame = measure_frame(window, options);
    gtk_widget_set_size_request(
        view, std::min(options.min_inner_size.width, options.inner_size.width - frame.width),
        std::min(options.min_inner_size.height, options.inner_size.height - frame.height));
}

// The window's size takes in its title bar and frame; the page keeps the size it was given.
void fit_size_to_page(GtkWindow* window, const WindowOptions& options) {
    const Size frame = measure_frame(window, options);
    gtk_window_set_default_size(window, options.inner_size.width + frame.width,
                                options.inner_size.height + frame.height);
}

void on_surface_moved(GdkSurface* surface, gpointer data) {
    static_cast<GtkPlatform*>(data)->window_moved(surface);
}

void on_download_started(WebKitNetworkSession*, WebKitDownload* download, gpointer data) {
    follow_download(*static_cast<App*>(data), download);
}

}  // namespace

GtkPlatform::GtkPlatform(GtkApplication* application, bool gpu_compositing)
    : application_(application), gpu_compositing_(gpu_compositing) {}

GtkPlatform::~GtkPlatform() {
    close_all_windows();
    if (window_controls_style_ != nullptr) {
        gtk_style_context_remove_provider_for_display(gdk_display_get_default(),
                                                      GTK_STYLE_PROVIDER(window_controls_style_));
        g_object_unref(window_controls_style_);
    }
    g_clear_object(&menus_);
    g_clear_object(&web_context_);
    g_clear_object(&network_session_);
}

void GtkPlatform::start() {
    network_session_ = create_network_session();
    g_signal_connect(network_session_, "download-started", G_CALLBACK(on_download_started), app_);
    web_context_ = webkit_web_context_new();
    register_app_scheme(web_context_);
    // One site's pages, not a browser's many: smaller memory caches and fewer pages kept for
    // going back, with the disk cache that keeps start-up fast.
    webkit_web_context_set_cache_model(web_context_, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    GdkDisplay* display = gdk_display_get_default();
    window_controls_style_ = install_window_controls_style(display);
    watch_window_moves(display, on_surface_moved, this);
    GDBusConnection* session_bus = g_application_get_dbus_connection(G_APPLICATION(application_));
    follow_desktop_appearance(session_bus);
    launcher_entry_.attach(session_bus);
    status_notifier_.attach(session_bus, *app_);
    add_notification_action(application_, *app_);
    menus_ = install_menus(application_, *app_);
}

void GtkPlatform::close_all_windows() {
    auto windows = std::move(windows_);
    windows_.clear();
    for (auto& [label, handle] : windows) {
        release(*handle);
        gtk_window_destroy(handle->window);
    }
}

void GtkPlatform::forget_window(const std::string& label) {
    auto found = windows_.find(label);
    if (found == windows_.end()) return;
    release(*found->second);
    windows_.erase(found);
}

WindowHandle* GtkPlatform::find(std::string_view label) {
    auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : found->second.get();
}

void GtkPlatform::release(WindowHandle& handle) {
    if (handle.position_check != 0) g_source_remove(std::exchange(handle.position_check, 0));
    g_signal_handlers_disconnect_by_data(handle.window, &handle);
    g_signal_handlers_disconnect_by_data(handle.web_view, &handle);
    disconnect_command_channel(handle);
    g_clear_object(&handle.web_view);
}

bool GtkPlatform::build_window(const WindowOptions& options, std::string& error) {
    if (web_context_ == nullptr || app_ == nullptr) {
        error = "the GTK platform is not running";
        return false;
    }
    if (windows_.contains(options.label)) {
        error = "a window labelled \"" + options.label + "\" already exists";
        return false;
    }

    auto* window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_application(window, application_);
    gtk_window_set_title(window, options.title.c_str());
    gtk_window_set_default_size(window, options.inner_size.width, options.inner_size.height);

    WindowHandle* sharing = find(options.share_process_with);
    WebKitWebView* web_view =
        create_web_view(options, {web_context_, network_session_, gpu_compositing_,
                                  sharing != nullptr ? sharing->web_view : nullptr});
    // On the view rather than the window, so that it bounds the page area alone.
    gtk_widget_set_size_request(GTK_WIDGET(web_view), options.min_inner_size.width,
                                options.min_inner_size.height);
    GtkWidget* content = GTK_WIDGET(web_view);
    GtkWidget* controls = nullptr;
    GtkWidget* menu_button = new_menu_button(menus_);
    if (options.overlay_title_bar) {
        content = overlay_window_controls(window, content, menu_button, &controls);
    } else {
        GtkWidget* title_bar = gtk_header_bar_new();
        gtk_header_bar_pack_end(GTK_HEADER_BAR(title_bar), menu_button);
        gtk_window_set_titlebar(window, title_bar);
    }
    gtk_window_set_child(window, content);
    fit_page_minimum(window, GTK_WIDGET(web_view), options);
    if (!options.overlay_title_bar) fit_size_to_page(window, options);
    if (options.maximized) gtk_window_maximize(window);

    auto handle = std::make_unique<WindowHandle>();
    handle->label = options.label;
    handle->window = window;
    // Held until the label is forgotten: a destroyed window drops its child before its own
    // destroy signal, and the handlers still have to be disconnected from the view.
    handle->web_view = WEBKIT_WEB_VIEW(g_object_ref(web_view));
    handle->app = app_;
    handle->platform = this;
    handle->window_controls = controls;
    handle->menu_button = menu_button;
    handle->normal_position = options.position;
    handle->place_on_map = options.position.has_value();
    WindowHandle& added = *windows_.emplace(options.label, std::move(handle)).first->second;
    connect_window_events(added);
    connect_web_view_events(added);
    connect_command_channel(added);
    add_window_actions(added);

    // The engine connects to an https page's server as soon as it is asked to load the page,
    // while the web process is still starting; the first page's load, asked for right after,
    // takes that load's place before the web process has requested anything.
    if (!options.connect_ahead_to.empty())
        webkit_web_view_load_uri(web_view, options.connect_ahead_to.c_str());
    webkit_web_view_load_uri(web_view, options.url.c_str());
    if (options.visible) gtk_window_present(window);
    return true;
}

bool GtkPlatform::has_window(std::string_view label) {
    return find(label) != nullptr;
}

std::vector<std::string> GtkPlatform::window_labels() {
    std::vector<std::string> labels;
    labels.reserve(windows_.size());
    for (const auto& entry : windows_) labels.push_back(entry.first);
    return labels;
}

void GtkPlatform::show_window(std::string_view label) {
    auto* handle = find(label);
    if (handle == nullptr) return;
    restore_hidden_state(*handle);
    gtk_widget_set_visible(GTK_WIDGET(handle->window), TRUE);
}

void GtkPlatform::hide_window(std::string_view label) {
    auto* handle = find(label);
    if (handle == nullptr) return;
    // The window manager forgets a hidden window's place and state, and would treat it as new
    // when it comes back; it should come back as it was.
    handle->maximize_on_show = gtk_window_is_maximized(handle->window) != FALSE;
    remember_normal_position(*handle);
    handle->place_on_map = handle->normal_position.has_value();
    gtk_widget_set_visible(GTK_WIDGET(handle->window), FALSE);
}

void GtkPlatform::focus_window(std::string_view label) {
    auto* handle = find(label);
    if (handle == nullptr) return;
    restore_hidden_state(*handle);
    gtk_window_present(handle->window);
}

void GtkPlatform::restore_hidden_state(WindowHandle& handle) {
    if (!handle.maximize_on_show) return;
    handle.maximize_on_show = false;
    // Asked before the window is mapped again, so that it is mapped maximized.
    gtk_window_maximize(handle.window);
}

void GtkPlatform::unminimize_window(std::string_view label) {
    if (auto* handle = find(label)) gtk_window_unminimize(handle->window);
}

std::optional<bool> GtkPlatform::is_fullscreen(std::string_view label) {
    auto* handle = find(label);
    if (handle == nullptr) return std::nullopt;
    return gtk_window_is_fullscreen(handle->window) != FALSE;
}

void GtkPlatform::set_fullscreen(std::string_view label, bool fullscreen) {
    auto* handle = find(label);
    if (handle == nullptr) return;
    if (fullscreen) {
        gtk_window_fullscreen(handle->window);
    } else {
        gtk_window_unfullscreen(handle->window);
    }
}

void GtkPlatform::set_window_title(std::string_view label, std::string_view title) {
    if (auto* handle = find(label))
        gtk_window_set_title(handle->window, std::string(title).c_str());
}

void GtkPlatform::set_window_controls_visible(std::string_view label, bool visible) {
    auto* handle = find(label);
    if (handle != nullptr && handle->window_controls != nullptr) {
        gtk_widget_set_visible(handle->window_controls, visible ? TRUE : FALSE);
    }
}

void GtkPlatform::minimize_window(std::string_view label) {
    if (auto* handle = find(label)) gtk_window_minimize(handle->window);
}

std::optional<bool> GtkPlatform::is_maximized(std::string_view label) {
    auto* handle = find(label);
    if (handle == nullptr) return std::nullopt;
    return gtk_window_is_maximized(handle->window) != FALSE;
}

void GtkPlatform::set_maximized(std::string_view label, bool maximized) {
    auto* handle = find(label);
    if (handle == nullptr) return;
    if (maximized) {
        gtk_window_maximize(handle->window);
    } else {
        gtk_window_unmaximize(handle->window);
    }
}

void GtkPlatform::begin_window_move(std::string_view label) {
    if (auto* handle = find(label)) begin_pointer_move(handle->window);
}

std::optional<bool> GtkPlatform::is_window_focused(std::string_view label) {
    auto* handle = find(label);
    if (handle == nullptr) return std::nullopt;
    return gtk_window_is_active(handle->window) != FALSE;
}

// Only a window in its normal state sits where it returns to; a maximized or full-screen one
// keeps the place it had before.
void GtkPlatform::remember_normal_position(WindowHandle& handle) {
    if (gtk_window_is_maximized(handle.window) || gtk_window_is_fullscreen(handle.window)) return;
    if (auto position = window_position(handle.window)) handle.normal_position = position;
}

std::optional<WindowGeometry> GtkPlatform::window_geometry(std::string_view label) {
    auto* handle = find(label);
    if (handle == nullptr) return std::nullopt;
    WindowGeometry geometry;
    // GTK keeps the default size at the window's size in its normal state.
    gtk_window_get_default_size(handle->window, &geometry.size.width, &geometry.size.height);
    // A hidden window reports the place and state it will be shown with again.
    geometry.maximized =
        gtk_window_is_maximized(handle->window) != FALSE || handle->maximize_on_show;
    remember_normal_position(*handle);
    geometry.position = handle->normal_position;
    return geometry;
}

void GtkPlatform::window_moved(GdkSurface* surface) {
    for (auto& [label, handle] : windows_) {
        if (gtk_native_get_surface(GTK_NATIVE(handle->window)) != surface) continue;
        if (handle->position_check != 0) g_source_remove(handle->position_check);
        handle->position_check = g_timeout_add(
            position_settle_ms,
            [](gpointer data) -> gboolean {
                auto& moved = *static_cast<WindowHandle*>(data);
                moved.position_check = 0;
                moved.platform->remember_normal_position(moved);
                handle_window_moved(*moved.app, moved.label);
                return G_SOURCE_REMOVE;
            },
            handle.get());
        return;
    }
}

void GtkPlatform::navigate(std::string_view label, std::string_view url) {
    if (auto* handle = find(label))
        webkit_web_view_load_uri(handle->web_view, std::string(url).c_str());
}

void GtkPlatform::set_page_zoom(std::string_view label, double factor) {
    if (auto* handle = find(label)) webkit_web_view_set_zoom_level(handle->web_view, factor);
}

void GtkPlatform::evaluate_script(std::string_view label, std::string_view script) {
    auto* handle = find(label);
    if (handle == nullptr) return;
    webkit_web_view_evaluate_javascript(handle->web_view, script.data(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

std::optional<std::string> GtkPlatform::print_page(std::string_view label) {
    auto* handle = find(label);
    if (handle == nullptr) return std::nullopt;
    return print_web_view(handle->web_view, handle->window);
}

void GtkPlatform::reload(std::string_view label) {
    if (auto* handle = find(label)) webkit_web_view_reload(handle->web_view);
}

void GtkPlatform::after(std::chrono::milliseconds delay, std::function<void()> task) {
    auto interval = static_cast<guint>(std::max<std::chrono::milliseconds::rep>(0, delay.count()));
    g_timeout_add_full(G_PRIORITY_DEFAULT, interval, run_task_once, new Task(std::move(task)),
                       delete_task);
}

std::optional<std::filesystem::path> GtkPlatform::data_dir() {
    return app_data_dir();
}

void GtkPlatform::open_external(std::string_view url) {
    launch_default_handler(std::string(url));
}

std::string GtkPlatform::titlebar_double_click_action() {
    return titlebar_double_click_setting();
}

bool GtkPlatform::is_installed_app() {
    return desktop_knows_app();
}

void GtkPlatform::post_notification(std::string_view id, std::string_view title,
                                    std::string_view body) {
    send_notification(application_, std::string(id), std::string(title), std::string(body));
}

void GtkPlatform::set_launcher_badge(std::optional<std::int64_t> count) {
    launcher_entry_.set_count(count);
}

void GtkPlatform::warn(std::string_view message) {
    g_printerr("%.*s\n", static_cast<int>(message.size()), message.data());
}

std::vector<Rect> GtkPlatform::work_areas() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return {};
    return monitor_work_areas(display);
}

void GtkPlatform::set_status_icon(const StatusIcon& icon) {
    status_notifier_.show(icon);
}

void GtkPlatform::quit() {
    g_application_quit(G_APPLICATION(application_));
}

std::optional<std::filesystem::path> GtkPlatform::downloads_dir() {
    return downloads_folder();
}

void GtkPlatform::add_recent_file(const std::filesystem::path& file) {
    add_to_recent_files(file);
}

void GtkPlatform::set_launcher_progress(std::optional<double> progress) {
    launcher_entry_.set_progress(progress);
}

void GtkPlatform::ask_user(std::string_view label, const Question& question,
                           std::function<void(std::optional<bool>)> answer) {
    auto* handle = find(label);
    show_question(handle != nullptr ? handle->window : nullptr, question, std::move(answer));
}

std::string GtkPlatform::engine_user_agent() {
    WebKitSettings* defaults = webkit_settings_new();
    std::string user_agent = webkit_settings_get_user_agent(defaults);
    g_object_unref(defaults);
    return user_agent;
}

}  // namespace tallowmere::gtk
