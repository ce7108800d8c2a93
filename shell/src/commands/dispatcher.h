// The one road from a page to the shell: a command call as the platform delivers it, checked
// against the permission table, its arguments typed, then carried out.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"

namespace tallowmere {

struct CommandCall {
    // The window whose top-frame page sent the call; nothing when the sender is not the web
    // view of one of the shell's windows.
    std::optional<std::string> label;
    // The URL of the document that sent the call, as that document itself gave it.
    std::string sender_url;
    std::string name;
    // The named arguments as JSON text (an object; empty text counts as no arguments).
    std::string arguments;
};

struct CommandAnswer {
    bool ok = false;
    // ok: the answer as JSON text ("null" for all but desktop_dropped_files); else the
    // rejection's text.
    std::string text;
};

// Gets the call's answer, once: before dispatch_command returns for most commands, later on
// the main loop for those that wait on the user (printing).
using CommandReply = std::function<void(const CommandAnswer& answer)>;

void dispatch_command(App& app, const CommandCall& call, CommandReply reply);

// The commands the dispatcher carries out, in its table's order.
std::vector<std::string_view> dispatched_commands();

}  // namespace tallowmere
