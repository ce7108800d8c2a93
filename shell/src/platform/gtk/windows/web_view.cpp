#include "platform/gtk/windows/web_view.h"

#include <string>
#include <utility>

#include "commands/native_commands.h"
#include "pages/credential_keeping.h"
#include "pages/device_access.h"
#include "pages/page_crash.h"
#include "pages/page_events.h"
#include "platform/gtk/pages/command_channel.h"
#include "platform/gtk/pages/file_drags.h"

namespace tallowmere::gtk {

namespace {

std::string current_uri(WebKitWebView* web_view) {
    const char* uri = webkit_web_view_get_uri(web_view);
    return uri != nullptr ? uri : "";
}

std::string requested_uri(WebKitNavigationAction* action) {
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
    return uri != nullptr ? uri : "";
}

WebKitNavigationAction* navigation_action(WebKitPolicyDecision* decision) {
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    return webkit_navigation_policy_decision_get_navigation_action(navigation);
}

bool is_user_gesture(WebKitNavigationAction* action) {
    return webkit_navigation_action_is_user_gesture(action) != FALSE;
}

// A response the engine can show is left to it; one it cannot would become a download.
gboolean decide_response(WindowHandle& handle, WebKitPolicyDecision* decision) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (webkit_response_policy_decision_is_mime_type_supported(response)) return FALSE;
    const bool main_frame = webkit_response_policy_decision_is_main_frame_main_resource(response);
    WebKitURIRequest* request = webkit_response_policy_decision_get_request(response);
    const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
    if (decide_download_response(*handle.app, handle.label, uri != nullptr ? uri : "", main_frame))
        return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
    auto& handle = *static_cast<WindowHandle*>(data);
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
            WebKitNavigationAction* action = navigation_action(decision);
            const std::string uri = requested_uri(action);
            if (decide_navigation(*handle.app, handle.label, uri, is_user_gesture(action))) {
                webkit_policy_decision_use(decision);
            } else {
                webkit_policy_decision_ignore(decision);
            }
            return TRUE;
        }
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
            // The engine never opens a window itself; the core builds one when it wants one.
            WebKitNavigationAction* action = navigation_action(decision);
            handle_new_window_request(*handle.app, handle.label, requested_uri(action),
                                      is_user_gesture(action));
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
            return decide_response(handle, decision);
        default:
            return FALSE;
    }
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    auto& handle = *static_cast<WindowHandle*>(data);
    handle_new_window_request(*handle.app, handle.label, requested_uri(action),
                              is_user_gesture(action));
    return nullptr;
}

// A page has started once its load commits: the engine has the page's answer and shows it from
// then on.  A navigation the network leaves unanswered never gets there, which is what the
// load watchdog waits for; and the URL is then the one really loaded, after any redirect.  The
// engine's error page for a failed load commits too, but it is no page that started.
void on_load_changed(WebKitWebView* web_view, WebKitLoadEvent event, gpointer data) {
    auto& handle = *static_cast<WindowHandle*>(data);
    const std::string uri = current_uri(web_view);
    switch (event) {
        case WEBKIT_LOAD_STARTED:
            handle.load_failed = false;
            // The error page's load follows its failure at once, under the failing URL.
            handle.error_page_load = handle.error_page_for == uri;
            handle.error_page_for.reset();
            // Emitted for the top frame alone.  A load the shell asked for has its address
            // already; one a page began still shows the page's, and the core knows where it
            // goes: the navigation it let through last.
            if (handle.error_page_load) break;
            if (uri != handle.committed_uri) {
                handle_load_begun(*handle.app, handle.label, uri);
            } else {
                handle_page_load_begun(*handle.app, handle.label);
            }
            break;
        case WEBKIT_LOAD_REDIRECTED:
            break;
        case WEBKIT_LOAD_COMMITTED:
            // The engine's error page is no document of the failing address's origin.
            handle.committed_uri = handle.error_page_load ? "" : uri;
            if (!std::exchange(handle.error_page_load, false)) {
                handle_load_started(*handle.app, handle.label, uri);
            }
            break;
        case WEBKIT_LOAD_FINISHED:
            if (!std::exchange(handle.load_failed, false)) {
                handle_load_finished(*handle.app, handle.label, uri);
            }
            break;
    }
}

// A load stopped on purpose: by the user or the shell, or by a download that took the
// navigation over.
LoadFailure failure_of(const GError* error) {
    const bool cancelled =
        g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        g_error_matches(error, WEBKIT_POLICY_ERROR,
                        WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
    return cancelled ? LoadFailure::cancelled : LoadFailure::failed;
}

// A failed or cancelled load still ends with a "finished" event, which then closes nothing.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, char* failing_uri, GError* error,
                        gpointer data) {
    auto& handle = *static_cast<WindowHandle*>(data);
    const std::string uri = failing_uri != nullptr ? failing_uri : "";
    handle.load_failed = true;
    if (!handle_load_failed(*handle.app, handle.label, uri, failure_of(error))) {
        return TRUE;  // the page stays, or the core has sent the window elsewhere
    }
    handle.error_page_for = uri;
    return FALSE;  // the engine shows its error page
}

// Ending a view's process on purpose (the window closing) is no crash.
void on_web_process_terminated(WebKitWebView* web_view, WebKitWebProcessTerminationReason reason,
                               gpointer data) {
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    auto& handle = *static_cast<WindowHandle*>(data);
    handle_page_crashed(*handle.app, handle.label, current_uri(web_view));
}

void on_title_changed(WebKitWebView* web_view, GParamSpec*, gpointer data) {
    auto& handle = *static_cast<WindowHandle*>(data);
    const char* title = webkit_web_view_get_title(web_view);
    handle_title_changed(*handle.app, handle.label, title != nullptr ? title : "");
}

// Audio capture alone is the microphone; a request that wants a camera or the screen as well
// is something else.  The engine asks about the clipboard when a script reads what another app
// or another origin put there.
DeviceRequest device_request_of(WebKitPermissionRequest* request) {
    if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return DeviceRequest::clipboard;
    if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return DeviceRequest::other;
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    const bool audio_only = webkit_user_media_permission_is_for_audio_device(media) &&
                            !webkit_user_media_permission_is_for_video_device(media) &&
                            !webkit_user_media_permission_is_for_display_device(media);
    return audio_only ? DeviceRequest::microphone : DeviceRequest::other;
}

// The request does not say which document made it: the core answers for the page the window
// shows.
gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer data) {
    auto& handle = *static_cast<WindowHandle*>(data);
    g_object_ref(request);
    handle_permission_request(*handle.app, handle.label, device_request_of(request),
                              [request](bool allowed) {
                                  if (allowed) {
                                      webkit_permission_request_allow(request);
                                  } else {
                                      webkit_permission_request_deny(request);
                                  }
                                  g_object_unref(request);
                              });
    return TRUE;
}

WebKitSettings* new_settings(const WindowOptions& options, const WebEngine& engine) {
    WebKitSettings* settings = webkit_settings_new();
    // Without a GPU, compositing would run through a software rasteriser: drawing the page
    // directly is cheaper in memory and time.
    webkit_settings_set_hardware_acceleration_policy(
        settings, engine.gpu_compositing ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                         : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    if (!options.user_agent.empty())
        webkit_settings_set_user_agent(settings, options.user_agent.c_str());
    // Without it window.open never reaches the create signal, and so never the core.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
    // Dictation needs getUserMedia; which page may use it is decided per request.
    webkit_settings_set_enable_media_stream(settings, TRUE);
#ifdef TM_TEST_SEAM
    // The E2E machines have no microphone; the engine's stand-in devices let a test reach the
    // permission request.
    if (g_strcmp0(g_getenv("TALLOWMERE_TEST_MOCK_CAPTURE"), "1") == 0)
        webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
#endif
    return settings;
}

// The command channel first, then the bridge, which uses it.
WebKitUserContentManager* new_user_content(const WindowOptions& options) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    install_command_channel(content);
    if (!options.bridge_script.empty()) {
        WebKitUserScript* bridge = webkit_user_script_new(
            options.bridge_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, bridge);
        webkit_user_script_unref(bridge);
    }
    return content;
}

// A page's window.print() takes the shell's own print path, as the Print item does; the
// engine's own dialog, closed with Escape, is destroyed twice.
gboolean on_print(WebKitWebView*, WebKitPrintOperation*, gpointer data) {
    auto& handle = *static_cast<WindowHandle*>(data);
    desktop_print(*handle.app, handle.label, [](const std::optional<std::string>&) {});
    return TRUE;
}

void on_authentication_cancelled(WebKitAuthenticationRequest*, gpointer web_view) {
    auto* handle = static_cast<WindowHandle*>(g_object_get_data(G_OBJECT(web_view), "tm-window"));
    if (handle != nullptr) handle_credentials_cancelled(*handle->app, handle->label);
}

// The engine asks for the credentials itself, in the window: its question offers to remember
// them only when the shell keeps them beyond the session.
gboolean on_authenticate(WebKitWebView* web_view, WebKitAuthenticationRequest* request,
                         gpointer data) {
    auto& handle = *static_cast<WindowHandle*>(data);
    handle_credentials_asked(*handle.app, handle.label);
    g_signal_connect_object(request, "cancelled", G_CALLBACK(on_authentication_cancelled), web_view,
                            G_CONNECT_DEFAULT);
    webkit_authentication_request_set_can_save_credentials(
        request, credentials_outlive_the_session ? TRUE : FALSE);
    return FALSE;
}

}  // namespace

WebKitWebView* create_web_view(const WindowOptions& options, const WebEngine& engine) {
    WebKitSettings* settings = new_settings(options, engine);
    WebKitUserContentManager* content = new_user_content(options);
    // A view that shares another's web process takes that view's context and session, and the
    // engine complains of both when they are given as well.
    auto* web_view = engine.process_of != nullptr
                         ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,               //
                                                        "related-view", engine.process_of,  //
                                                        "settings", settings,               //
                                                        "user-content-manager", content,    //
                                                        nullptr))
                         : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,               //
                                                        "web-context", engine.context,      //
                                                        "network-session", engine.session,  //
                                                        "settings", settings,               //
                                                        "user-content-manager", content,    //
                                                        nullptr));
    g_object_unref(settings);
    g_object_unref(content);
    return web_view;
}

void connect_web_view_events(WindowHandle& handle) {
    // What a download started by the view is told apart by.
    g_object_set_data(G_OBJECT(handle.web_view), "tm-window", &handle);
    g_signal_connect(handle.web_view, "print", G_CALLBACK(on_print), &handle);
    g_signal_connect(handle.web_view, "decide-policy", G_CALLBACK(on_decide_policy), &handle);
    g_signal_connect(handle.web_view, "create", G_CALLBACK(on_create), &handle);
    g_signal_connect(handle.web_view, "load-changed", G_CALLBACK(on_load_changed), &handle);
    g_signal_connect(handle.web_view, "load-failed", G_CALLBACK(on_load_failed), &handle);
    g_signal_connect(handle.web_view, "notify::title", G_CALLBACK(on_title_changed), &handle);
    g_signal_connect(handle.web_view, "permission-request", G_CALLBACK(on_permission_request),
                     &handle);
    g_signal_connect(handle.web_view, "authenticate", G_CALLBACK(on_authenticate), &handle);
    g_signal_connect(handle.web_view, "web-process-terminated",
                     G_CALLBACK(on_web_process_terminated), &handle);
    watch_file_drags(handle);
}

}  // namespace tallowmere::gtk
