#include "platform/gtk/pages/command_channel.h"

#include <optional>
#include <string>
#include <utility>

#include "build_settings.h"
#include "commands/dispatcher.h"
#include "gtk_assets.h"

namespace tallowmere::gtk {

namespace {

// The handler's name, which the relay script names too, in the shell's script world.
constexpr char channel_handler[] = "shellIpc";
constexpr char channel_signal[] = "script-message-with-reply-received::shellIpc";

std::optional<std::string> string_property(JSCValue* object, const char* name) {
    JSCValue* property = jsc_value_object_get_property(object, name);
    std::optional<std::string> text;
    if (jsc_value_is_string(property)) {
        gchar* value = jsc_value_to_string(property);
        text = value;
        g_free(value);
    }
    g_object_unref(property);
    return text;
}

std::optional<CommandCall> read_call(JSCValue* message) {
    if (!jsc_value_is_object(message)) return std::nullopt;
    auto name = string_property(message, "cmd");
    auto arguments = string_property(message, "args");
    auto url = string_property(message, "url");
    if (!name || !arguments || !url) return std::nullopt;
    return CommandCall{std::nullopt, std::move(*url), std::move(*name), std::move(*arguments)};
}

void send_answer(WebKitScriptMessageReply* reply, JSCContext* context,
                 const CommandAnswer& answer) {
    if (!answer.ok) {
        webkit_script_message_reply_return_error_message(reply, answer.text.c_str());
        return;
    }
    JSCValue* value = jsc_value_new_from_json(context, answer.text.c_str());
    if (value == nullptr) {
        jsc_context_clear_exception(context);
        webkit_script_message_reply_return_error_message(reply, "the shell's answer is not JSON");
        return;
    }
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
}

gboolean on_command(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
    auto& handle = *static_cast<WindowHandle*>(data);
    auto call = read_call(message);
    if (!call) {
        webkit_script_message_reply_return_error_message(reply, "malformed command call");
        return TRUE;
    }
    call->label = handle.label;
    // A command may answer later (printing, once its dialog and the printing are over), by
    // which time the page can have gone and the window closed; the reply and the message's
    // context are held until the answer is given.  The engine drops an answer whose document
    // is gone.
    webkit_script_message_reply_ref(reply);
    JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
    dispatch_command(*handle.app, *call, [reply, context](const CommandAnswer& answer) {
        send_answer(reply, context, answer);
        g_object_unref(context);
        webkit_script_message_reply_unref(reply);
    });
    return TRUE;
}

WebKitUserContentManager* content_of(WindowHandle& handle) {
    return webkit_web_view_get_user_content_manager(handle.web_view);
}

}  // namespace

void install_command_channel(WebKitUserContentManager* content) {
    const std::string world(settings::script_world);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, channel_handler,
                                                                           world.c_str());
    const std::string relay_script(embedded::command_channel_relay_js);
    WebKitUserScript* relay = webkit_user_script_new_for_world(
        relay_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world.c_str(), nullptr, nullptr);
    webkit_user_content_manager_add_script(content, relay);
    webkit_user_script_unref(relay);
    const std::string page_end_script(embedded::command_channel_page_js);
    WebKitUserScript* page_end =
        webkit_user_script_new(page_end_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, page_end);
    webkit_user_script_unref(page_end);
}

void connect_command_channel(WindowHandle& handle) {
    g_signal_connect(content_of(handle), channel_signal, G_CALLBACK(on_command), &handle);
}

void disconnect_command_channel(WindowHandle& handle) {
    g_signal_handlers_disconnect_by_data(content_of(handle), &handle);
}

}  // namespace tallowmere::gtk
