// What pages may use of the machine: the microphone, for dictation in the service's own pages,
// once the user has said yes for that host; reading the clipboard, for the service's own pages'
// paste buttons, without a question; nothing else (camera, location, the engine's own
// notification permission, pointer lock, ...).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"

namespace tallowmere {

enum class DeviceRequest {
    microphone,  // audio capture alone
    clipboard,   // a script reads what another app or page put on the clipboard
    other,       // anything else, a microphone asked for together with a camera included
};

// The question the user is asked for a host.
Question microphone_question(std::string_view host);

// A page in the window asks for a device; answer is called once, at once or when the user has
// chosen.  The request names no document: the one that answers for it is the page the window's
// record shows (its latest committed load), never the address a navigation under way is going
// to.
void handle_permission_request(App& app, std::string_view label, DeviceRequest request,
                               std::function<void(bool)> answer);

// The window's page has gone (another document came): its requests waiting for a question are
// refused now, and the user's answer, when it comes, reaches only the other pages that asked.
void drop_device_requests(App& app, std::string_view label);

}  // namespace tallowmere
