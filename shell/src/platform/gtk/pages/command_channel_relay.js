// The command channel's relay, in the shell's own script world, top frame only.  It takes the
// calls the page's end sends as events on the document, adds the URL of its own document as
// this world reads it, which no page script can change, hands them to the shell's message
// handler, and sends the handler's answer back as an event carrying the call's id.
(() => {
  'use strict';
  const handler = window.webkit.messageHandlers.shellIpc;
  const answer = (reply) => document.dispatchEvent(
      new CustomEvent('__shellIpc:reply', { detail: JSON.stringify(reply) }));

  document.addEventListener('__shellIpc:call', (event) => {
    let call;
    try { call = JSON.parse(event.detail); } catch { return; }
    if (!call || typeof call.id !== 'number') return;
    event.preventDefault();
    handler.postMessage({ cmd: call.cmd, args: call.args, url: location.href }).then(
        (value) => answer({ id: call.id, ok: true, value }),
        (error) => answer({ id: call.id, ok: false, error: String(error && error.message || error) }));
  });
  // For calls the page's end made before this script ran.
  document.dispatchEvent(new CustomEvent('__shellIpc:ready'));
})();
