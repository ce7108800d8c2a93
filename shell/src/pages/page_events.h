// What a window's web view reports: navigations, new-window requests, page loads and titles.
#pragma once

#include <string_view>

#include "app/app.h"

namespace tallowmere {

// True when the web view may go to the URL (top frame or sub-frame navigation).  user_gesture:
// the user's click or key asked for it.
bool decide_navigation(App& app, std::string_view label, std::string_view url, bool user_gesture);
// A page asked for a new window (window.open or a target=_blank link); the engine's request
// itself is always refused, whatever this does.
void handle_new_window_request(App& app, std::string_view label, std::string_view url,
                               bool user_gesture);
// A top-frame load began (nothing of it arrived yet), with the URL it asks for.  Sub-frames'
// loads never come here.
void handle_load_begun(App& app, std::string_view label, std::string_view url);
// A top-frame load the page itself began (a link, a form, a script), while the view still
// names the page's own address: its URL is that of the navigation let through last.
void handle_page_load_begun(App& app, std::string_view label);
// A top-frame load began to arrive: the engine has the page's answer and shows it from now on.
// The URL is the one being loaded.
void handle_load_started(App& app, std::string_view label, std::string_view url);
// The engine asks the user for a name and password for the window's load (a proxy's or a
// site's): the network has answered, and what is left to wait for is the user, who may take
// as long as they like.
void handle_credentials_asked(App& app, std::string_view label);
// The user cancelled that question: a navigation that needed the answer ends on the offline
// page, which tries it again.
void handle_credentials_cancelled(App& app, std::string_view label);
// A response the engine cannot show, for the URL, which would become a download: true when it
// may.  main_frame: it answers the top frame's own navigation.
bool decide_download_response(App& app, std::string_view label, std::string_view url,
                              bool main_frame);
// A download of the URL started from the window (a link's download attribute, or a response
// let through above): true when it may go on.
bool decide_started_download(App& app, std::string_view label, std::string_view url);
// A top-frame load ended with its page shown.
void handle_load_finished(App& app, std::string_view label, std::string_view url);
// How a top-frame load ended without its page.
enum class LoadFailure {
    // Stopped on purpose: by the user, by the shell, or by a download taking the navigation
    // over.  Nothing to tell anyone.
    cancelled,
    // The page could not be had: no connection, no name, a refused certificate, a time-out...
    failed,
};

// A top-frame load failed or was cancelled: nothing of it is shown, so it counts as no load.
// True when the engine may put its error page in place of the page on screen.
bool handle_load_failed(App& app, std::string_view label, std::string_view url,
                        LoadFailure failure);
void handle_title_changed(App& app, std::string_view label, std::string_view title);

}  // namespace tallowmere
