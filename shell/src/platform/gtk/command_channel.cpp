#include "platform/gtk/command_channel.h"

#include <optional>
#include <string>
#include <utility>

#include "commands/dispatcher.h"

namespace tallowmere::gtk {

namespace {

// The script world the relay and the handler live in, and the handler's name there (the relay
// script names it too).
constexpr char channel_world[] = "tallowmere-shell";
constexpr char channel_handler[] = "shellIpc";
constexpr char channel_signal[] = "script-message-with-reply-received::shellIpc";

// The page's end, in the page's own world.  It holds no privilege: a call becomes an event on
// the document, which the relay accepts (by cancelling it) and answers with another event that
// carries the call's id.  Event details cross between worlds only as plain strings, hence the
// JSON text both ways.  The engine runs the two worlds' document-start scripts in either order,
// so a call the bridge makes at document start can come before the relay exists; it waits for
// the relay's "ready" event.  The DOM and JSON functions it calls are taken at document start,
// so a page that replaces them later does not cut the channel.
constexpr char page_end_script[] = R"js((() => {
  'use strict';
  const doc = document;
  const listen = EventTarget.prototype.addEventListener;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const CallEvent = CustomEvent;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const waiting = new Map();
  let unsent = [];
  let lastId = 0;

  function settle(id, settleWith) {
    const call = waiting.get(id);
    if (!call) return;
    waiting.delete(id);
    settleWith(call);
  }
  const fail = (id) => settle(id, (call) => call.reject(new Error('IPC unavailable')));

  // Whether the relay accepted the call.
  function send(call) {
    return !dispatch.call(doc, new CallEvent('__shellIpc:call', { detail: call, cancelable: true }));
  }

  listen.call(doc, '__shellIpc:reply', (event) => {
    let reply;
    try { reply = parse(event.detail); } catch (_) { return; }
    if (!reply) return;
    settle(reply.id, (call) => {
      if (reply.ok) call.resolve(reply.value);
      else call.reject(new Error(String(reply.error)));
    });
  });
  listen.call(doc, '__shellIpc:ready', () => {
    for (const call of unsent.splice(0)) if (!send(call.detail)) fail(call.id);
  });
  // Every document-start script has run by then: a relay that is not there never comes.
  listen.call(doc, 'DOMContentLoaded', () => {
    for (const call of unsent.splice(0)) fail(call.id);
    unsent = null;
  });

  function invoke(cmd, args) {
    return new Promise((resolve, reject) => {
      const id = ++lastId;
      const detail = stringify({ id, cmd, args: stringify(args === undefined ? {} : args) });
      waiting.set(id, { resolve, reject });
      if (send(detail)) return;
      if (unsent) unsent.push({ id, detail });
      else fail(id);
    });
  }

  Object.defineProperty(window, '__shellIpc', { value: Object.freeze({ invoke }) });
})();)js";

// The relay, in the shell's world, top frame only.  It adds the URL of its own document as this
// world reads it, which no page script can change, and returns the handler's answer.
constexpr char relay_script[] = R"js((() => {
  'use strict';
  const handler = window.webkit.messageHandlers.shellIpc;
  const answer = (reply) => document.dispatchEvent(
      new CustomEvent('__shellIpc:reply', { detail: JSON.stringify(reply) }));

  document.addEventListener('__shellIpc:call', (event) => {
    let call;
    try { call = JSON.parse(event.detail); } catch (_) { return; }
    if (!call || typeof call.id !== 'number') return;
    event.preventDefault();
    handler.postMessage({ cmd: call.cmd, args: call.args, url: location.href }).then(
        (value) => answer({ id: call.id, ok: true, value }),
        (error) => answer({ id: call.id, ok: false, error: String(error && error.message || error) }));
  });
  // For calls the page's end made before this script ran.
  document.dispatchEvent(new CustomEvent('__shellIpc:ready'));
})();)js";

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
    webkit_user_content_manager_register_script_message_handler_with_reply(content, channel_handler,
                                                                           channel_world);
    WebKitUserScript* relay = webkit_user_script_new_for_world(
        relay_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, channel_world, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, relay);
    webkit_user_script_unref(relay);
    WebKitUserScript* page_end =
        webkit_user_script_new(page_end_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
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
