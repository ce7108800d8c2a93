// The command channel's end in the page's own world: window.__shellIpc.invoke(cmd, args).
// It holds no privilege: a call becomes an event on the document, which the relay in the
// shell's world accepts (by cancelling it) and answers with another event that carries the
// call's id.  Event details cross between worlds only as plain strings, hence the JSON text both
// ways.  The engine runs the two worlds' document-start scripts in either order, so a call the
// bridge makes at document start can come before the relay exists; it waits for the relay's
// "ready" event.  The DOM and JSON functions it calls are taken at document start, so a page
// that replaces them later does not cut the channel.
(() => {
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
    try { reply = parse(event.detail); } catch { return; }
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
})();
