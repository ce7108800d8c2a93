// The command channel's two scripts in the WebKit engine: the page's end (window.__shellIpc) and
// the relay.  The shell runs the relay in a script world of its own, with a message handler
// whose promise gives the core's answer; here the relay gets a world of its own made of what it
// uses (the page's document functions, JSON and CustomEvent as they are before any page script
// runs) and a stand-in handler that records each message and answers by its command.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { channelPageEnd, channelRelay, page, settings } from '../support/web-assets.mjs';
import { openBrowser } from '../support/browser.mjs';

const HANDLER = `window.__messages = [];
window.__handler = { postMessage(message) {
  window.__messages.push(message);
  switch (message.cmd) {
    case 'value': return Promise.resolve({ shifts: [1, 'two'], open: true });
    case 'nothing': return Promise.resolve(undefined);
    case 'refused': return Promise.reject(new Error('not allowed here'));
    case 'refused-text': return Promise.reject('not allowed here');
    default: return new Promise(() => {});
  }
} };`;

const RELAY = `((window, document, JSON, CustomEvent) => {
${channelRelay}
})({ webkit: { messageHandlers: { shellIpc: window.__handler } } }, {
  addEventListener: EventTarget.prototype.addEventListener.bind(document),
  dispatchEvent: EventTarget.prototype.dispatchEvent.bind(document),
}, { parse: JSON.parse, stringify: JSON.stringify }, CustomEvent);`;

// A call made by a page script at the start of the document, before the page has loaded.
const EARLY_CALL = `window.__early = window.__shellIpc.invoke('value', { at: 'start' }).then(
  (value) => ({ ok: true, value }), (error) => ({ ok: false, message: error.message }));`;

let browser;
let wd;
let standIn;

before(async () => {
  browser = await openBrowser();
  ({ wd, standIn } = browser);
});
after(() => browser?.close());

let pageCount = 0;

// Serves a page on the Lumeq host whose first scripts are `scripts`, opens it and gives its URL.
async function openPage(scripts) {
  standIn.reset();
  const path = `/channel-${++pageCount}`;
  standIn.setServicePage(settings.lumeqHost, path, page({ scripts, body: '<main>page</main>' }));
  const url = `https://${settings.lumeqHost}${path}?from=test`;
  await wd.navigate(url);
  return url;
}

// Each call's outcome, as the page sees it (WebDriver would hand undefined over as null).
const OUTCOMES = `const outcome = (call) => call.then(
  (value) => (value === undefined ? { ok: true, undefined: true } : { ok: true, value }),
  (error) => ({ ok: false, error: error instanceof Error, message: error.message }));`;

describe('the embedded channel scripts', () => {
  test('carry no unsubstituted build setting', () => {
    for (const [name, text] of [['page end', channelPageEnd], ['relay', channelRelay]]) {
      assert.doesNotMatch(text, /@[A-Z_]+@/, name);
    }
  });
});

describe('a call through the page end and the relay', () => {
  let url;
  before(async () => {
    url = await openPage([HANDLER, channelPageEnd, RELAY]);
  });

  test('settles with the handler\'s answer, which gets the command, its arguments as JSON text and the page\'s URL', async () => {
    const cases = [
      ['value', { week: 3, who: ['a', 'b'] }, { ok: true, value: { shifts: [1, 'two'], open: true } }, '{"week":3,"who":["a","b"]}'],
      ['nothing', undefined, { ok: true, undefined: true }, '{}'],
      ['refused', null, { ok: false, error: true, message: 'not allowed here' }, 'null'],
      ['refused-text', 'text', { ok: false, error: true, message: 'not allowed here' }, '"text"'],
    ];
    for (const [cmd, args, expected, argsText] of cases) {
      const seen = await wd.executeAsync(`${OUTCOMES}
        window.__messages.length = 0;
        const result = await outcome(arguments.length > 1 ? window.__shellIpc.invoke(arguments[0], arguments[1])
                                                          : window.__shellIpc.invoke(arguments[0]));
        return { result, messages: window.__messages };`, ...(args === undefined ? [cmd] : [cmd, args]));
      assert.deepEqual(seen, { result: expected, messages: [{ cmd, args: argsText, url }] }, cmd);
    }
  });

  test('answers each of calls in flight together with its own reply', async () => {
    const seen = await wd.executeAsync(`${OUTCOMES}
      return Promise.all(['refused', 'value', 'nothing'].map((cmd) => outcome(window.__shellIpc.invoke(cmd))));`);
    assert.deepEqual(seen, [
      { ok: false, error: true, message: 'not allowed here' },
      { ok: true, value: { shifts: [1, 'two'], open: true } },
      { ok: true, undefined: true },
    ]);
  });

  test('the page can neither replace nor change window.__shellIpc, and replacing the DOM and JSON functions later does not cut it', async () => {
    const seen = await wd.executeAsync(`${OUTCOMES}
      const channel = window.__shellIpc;
      const invoke = channel.invoke;
      const descriptor = Object.getOwnPropertyDescriptor(window, '__shellIpc');
      const attempts = Object.fromEntries(Object.entries({
        assign: () => { window.__shellIpc = { invoke: () => Promise.resolve('forged') }; },
        assignStrictly: () => { 'use strict'; window.__shellIpc = {}; },
        remove: () => delete window.__shellIpc,
        redefine: () => Object.defineProperty(window, '__shellIpc', { value: {} }),
        replaceInvoke: () => { 'use strict'; channel.invoke = () => Promise.resolve('forged'); },
        extend: () => { 'use strict'; channel.extra = 1; },
      }).map(([name, attempt]) => {
        try { return [name, attempt() ?? 'ignored']; } catch (error) { return [name, error.constructor.name]; }
      }));
      const originals = [EventTarget.prototype.dispatchEvent, EventTarget.prototype.addEventListener,
                         window.CustomEvent, JSON.parse, JSON.stringify];
      EventTarget.prototype.dispatchEvent = () => true;
      EventTarget.prototype.addEventListener = () => {};
      window.CustomEvent = function () { throw new Error('replaced'); };
      JSON.parse = () => ({});
      JSON.stringify = () => '{}';
      const after = await outcome(window.__shellIpc.invoke('value', { week: 4 }));
      [EventTarget.prototype.dispatchEvent, EventTarget.prototype.addEventListener,
       window.CustomEvent, JSON.parse, JSON.stringify] = originals;
      return {
        same: window.__shellIpc === channel && channel.invoke === invoke,
        writable: descriptor.writable, configurable: descriptor.configurable, frozen: Object.isFrozen(channel),
        attempts, after, message: window.__messages.at(-1),
      };`);
    assert.deepEqual(seen, {
      same: true,
      writable: false,
      configurable: false,
      frozen: true,
      attempts: {
        assign: 'ignored',
        assignStrictly: 'TypeError',
        remove: false,
        redefine: 'TypeError',
        replaceInvoke: 'TypeError',
        extend: 'TypeError',
      },
      after: { ok: true, value: { shifts: [1, 'two'], open: true } },
      message: { cmd: 'value', args: '{"week":4}', url },
    });
  });
});

describe('the relay', () => {
  before(() => openPage([HANDLER, RELAY]));

  test('accepts, by cancelling it, only a call event whose detail is JSON text with a numeric id, and answers it under that id', async () => {
    const cases = [
      ['not json', 'shift', false],
      ['no call', 'null', false],
      ['no id', '{"cmd":"value","args":"{}"}', false],
      ['a text id', '{"id":"7","cmd":"value","args":"{}"}', false],
      ['a call', '{"id":7,"cmd":"value","args":"{}"}', true],
    ];
    for (const [name, detail, accepted] of cases) {
      const seen = await wd.executeAsync(`
        window.__messages.length = 0;
        const replies = [];
        const record = (event) => replies.push(event.detail);
        document.addEventListener('__shellIpc:reply', record);
        const event = new CustomEvent('__shellIpc:call', { detail: arguments[0], cancelable: true });
        const cancelled = !document.dispatchEvent(event);
        await new Promise((resolve) => setTimeout(resolve, 50));
        document.removeEventListener('__shellIpc:reply', record);
        return { cancelled, messages: window.__messages.length, replies: replies.map((r) => JSON.parse(r)) };`, detail);
      const replies = accepted ? [{ id: 7, ok: true, value: { shifts: [1, 'two'], open: true } }] : [];
      assert.deepEqual(seen, { cancelled: accepted, messages: accepted ? 1 : 0, replies }, name);
    }
  });
});

describe('calls at the start of the document', () => {
  test('wait for a relay that comes after the page end, or go straight to one before it; with none they fail by the time the page has loaded', async () => {
    const unavailable = { ok: false, message: 'IPC unavailable' };
    const answered = { ok: true, value: { shifts: [1, 'two'], open: true } };
    const cases = [
      ['relay after the call', [HANDLER, channelPageEnd, EARLY_CALL, RELAY], answered, 1],
      ['relay before the page end', [HANDLER, RELAY, channelPageEnd, EARLY_CALL], answered, 1],
      ['no relay', [HANDLER, channelPageEnd, EARLY_CALL], unavailable, 0],
    ];
    for (const [name, scripts, expected, messages] of cases) {
      await openPage(scripts);
      const seen = await wd.executeAsync(`
        const early = await window.__early;
        const later = await window.__shellIpc.invoke('value').then(() => 'answered', (error) => error.message);
        return { early, later, messages: window.__messages.length };`);
      assert.deepEqual(seen, {
        early: expected,
        later: messages ? 'answered' : 'IPC unavailable',
        messages: messages ? 2 : 0,
      }, name);
    }
  });
});
