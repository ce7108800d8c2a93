/*
 * Looks up a page's call by name, checks it, types its JSON arguments and runs the matching native
 * command. A static table ties each name to its declared parameters, its need for a window and a
 * handler. dispatch_command finds the entry, check_call refuses the call or fills an Arguments,
 * and the handler then passes its answer to a finish callback that wraps the caller's reply. The
 * handler must run after check_call, which is what rules out a null command and fills the typed
 * values.
 */
#include "commands/dispatcher.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>

#include "commands/native_commands.h"
#include "commands/permissions.h"
#include "pages/file_drops.h"

namespace tallowmere {
namespace {

using Json = nlohmann::json;

enum class Type { text, integer };

struct Parameter {
    std::string_view name;
    Type type;
    bool required;
};

// The arguments of one call, typed as the command declares them; optional ones that were
// missing or null are absent.
struct Arguments {
    // The keys are views of the parameter names in the static command table, so they outlive the
    // call.
    std::map<std::string_view, std::string> texts;
    std::map<std::string_view, std::int64_t> integers;

    // A missing text reads the same as an empty one, so a notification without a body gets "". The
    // view points into this object, which lives as long as dispatch_command's frame; a command
    // that answers later must copy what it needs.
    std::string_view text(std::string_view name) const {
        const auto found = texts.find(name);
        return found == texts.end() ? std::string_view{} : found->second;
    }
    // Unlike text, this keeps absence apart from a value: no count gives nothing, a count of 0
    // gives 0.
    std::optional<std::int64_t> integer(std::string_view name) const {
        const auto found = integers.find(name);
        return found == integers.end() ? std::nullopt : std::optional(found->second);
    }
};

// What a command gives back: the rejection's text, or nothing for a null answer.
using Outcome = std::optional<std::string>;
// A command gives its answer to finish; one that waits on the user, when the answer comes.
using Finish = std::function<void(CommandAnswer)>;
using Handler =
    std::function<void(App&, const std::string& label, const Arguments&, Finish finish)>;

// Presence decides, not content: even an empty string held in the outcome makes a rejection.
CommandAnswer answer_for(Outcome outcome) {
    if (outcome) return {false, std::move(*outcome)};
    return {true, "null"};
}

// Most commands are over when they return.
template <typename Run>
Handler at_once(Run run) {
    // Suits commands whose work gives its outcome on return, since finish is called before the
    // handler returns.
    return [run](App& app, const std::string& label, const Arguments& arguments,
                 const Finish& finish) { finish(answer_for(run(app, label, arguments))); };
}

struct Command {
    std::string_view name;
    // When true, check_call refuses a call without a label; when false, the handler may be given
    // an empty label.
    bool needs_window;
    std::vector<Parameter> parameters;
    Handler run;
};

// Built on the first call and constant afterwards. find_command hands out pointers into it, so its
// entries must stay where they are.
const std::vector<Command>& command_table() {
    static const std::vector<Command> table = {
        {"desktop_print",
         true,
         {},
         [](App& app, const std::string& label, const Arguments&, Finish finish) {
             // The callback owns finish, because printing may end after this handler and its
             // reference parameters are gone.
             desktop_print(app, label, [finish = std::move(finish)](Outcome outcome) {
                 finish(answer_for(std::move(outcome)));
             });
         }},
        {"desktop_notify",
         false,
         {{"title", Type::text, true}, {"body", Type::text, false}},
         at_once(
             [](App& app, const std::string&, const Arguments& args) -> std::optional<std::string> {
                 desktop_notify(app, args.text("title"), args.text("body"));
                 return std::nullopt;
             })},
        {"desktop_offline",
         true,
         {{"url", Type::text, true}},
         at_once([](App& app, const std::string& label,
                    const Arguments& args) -> std::optional<std::string> {
             desktop_offline(app, label, args.text("url"));
             return std::nullopt;
         })},
        {"desktop_remember",
         true,
         {{"url", Type::text, true}},
         at_once([](App& app, const std::string& label,
                    const Arguments& args) -> std::optional<std::string> {
             desktop_remember(app, label, args.text("url"));
             return std::nullopt;
         })},
        {"desktop_set_badge",
         true,
         {{"count", Type::integer, false}},
         at_once([](App& app, const std::string& label,
                    const Arguments& args) -> std::optional<std::string> {
             desktop_set_badge(app, label, args.integer("count"));
             return std::nullopt;
         })},
        {"desktop_open_external",
         false,
         {{"url", Type::text, true}},
         at_once([](App& app, const std::string&, const Arguments& args) {
             // The outcome goes through unchanged, so a refused link reaches the page as a
             // rejection with its text.
             return desktop_open_external(app, args.text("url"));
         })},
        {"desktop_titlebar_double_click",
         true,
         {},
         at_once([](App& app, const std::string& label,
                    const Arguments&) -> std::optional<std::string> {
             desktop_titlebar_double_click(app, label);
             return std::nullopt;
         })},
        {"desktop_dropped_files",
         true,
         {},
         [](App& app, const std::string& label, const Arguments&, const Finish& finish) {
             // This answer carries JSON of its own, so it bypasses answer_for, which would turn
             // success into "null".
             finish({true, take_dropped_files(app, label)});
         }},
        {start_window_drag_command,
         true,
         {},
         at_once([](App& app, const std::string& label,
                    const Arguments&) -> std::optional<std::string> {
             window_start_drag(app, label);
             return std::nullopt;
         })},
    };
    return table;
}

// Gives null for an unknown name, which check_call turns into a rejection.
const Command* find_command(std::string_view name) {
    const auto& table = command_table();
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&](const Command& command) { return command.name == name; });
    return found == table.end() ? nullptr : &*found;
}

// An integer is a JSON number written without a fraction or an exponent that fits a signed
// 64-bit integer; the reader gives those as integer numbers and everything else as floats.
std::optional<std::int64_t> as_integer(const Json& value) {
    // The JSON reader stores negative integers as signed and the others as unsigned, and
    // is_number_integer is true for both. So -3 returns here, while 5 goes on to the range check
    // below.
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
    // The comparison is made unsigned, before the cast, so nothing wraps: 9223372036854775807
    // passes and 9223372036854775808 gives nothing.
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() <=
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return static_cast<std::int64_t>(value.get<std::uint64_t>());
    }
    return std::nullopt;
}

// Types the named arguments; the rejection's text for the first one that does not fit.
std::optional<std::string> type_arguments(const Command& command, std::string_view text,
                                          Arguments& typed) {
    // With exceptions turned off, malformed text gives a discarded value, which is not an object
    // and so meets the same rejection as an array or a number.
    const Json object = text.empty() ? Json::object() : Json::parse(text, nullptr, false);
    if (!object.is_object()) {
        return std::string(command.name) + ": the arguments must be a JSON object.";
    }
    // The loop follows the declared parameters, so extra keys in the object are ignored.
    for (const Parameter& parameter : command.parameters) {
        const auto found = object.find(parameter.name);
        // An explicit null counts as missing: {"count": null} is accepted for desktop_set_badge,
        // but {"url": null} is refused where url is required.
        const bool missing = found == object.end() || found->is_null();
        if (missing) {
            if (!parameter.required) continue;
            return std::string(command.name) + ": \"" + std::string(parameter.name) +
                   "\" is required.";
        }
        if (parameter.type == Type::text && found->is_string()) {
            // The condition on the integer branch tests whether a value came back, not whether it
            // is nonzero, so 0 is accepted.
            typed.texts.emplace(parameter.name, found->get<std::string>());
        } else if (parameter.type == Type::integer && as_integer(*found)) {
            typed.integers.emplace(parameter.name, *as_integer(*found));
        } else {
            return std::string(command.name) + ": \"" + std::string(parameter.name) +
                   "\" must be " + (parameter.type == Type::text ? "text." : "a whole number.");
        }
    }
    return std::nullopt;
}

CommandAnswer rejected(std::string text) {
    return {false, std::move(text)};
}

// Whether the call may run, with its arguments typed; else the rejection.
std::optional<CommandAnswer> check_call(const Command* command, const CommandCall& call,
                                        Arguments& arguments) {
    // This test comes first because the later checks dereference command.
    if (command == nullptr) return rejected("There is no command named \"" + call.name + "\".");
    // The page is checked before anything of the call is looked at, so a refused page learns
    // nothing about the arguments and changes nothing.
    if (!page_may_call(call.name, call.sender_url)) {
        return rejected("This page may not use " + call.name + ".");
    }
    if (command->needs_window && !call.label) {
        return rejected(call.name + " can only be called by the page of a window.");
    }
    // On an error, arguments may already hold the parameters typed before the bad one; the caller
    // then returns without running the command.
    if (auto error = type_arguments(*command, call.arguments, arguments)) {
        return rejected(std::move(*error));
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string_view> dispatched_commands() {
    std::vector<std::string_view> names;
    for (const Command& command : command_table()) names.push_back(command.name);
    return names;
}

void dispatch_command(App& app, const CommandCall& call, CommandReply reply) {
    const Command* command = find_command(call.name);
    Arguments arguments;
    // Past this line command is not null and the required arguments are present.
    if (auto refusal = check_call(command, call, arguments)) return reply(*refusal);
    // The label is a temporary that lasts until run returns, so work that continues later needs
    // its own copy.
    command->run(app, call.label.value_or(std::string{}), arguments,
                 [reply = std::move(reply)](const CommandAnswer& answer) { reply(answer); });
}

}  // namespace tallowmere
