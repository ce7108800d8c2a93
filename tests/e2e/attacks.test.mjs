// Pages the shell shows but does not trust get no command through, and nothing changes for
// the user: no notification, no badge, no remembered location, no offline page, nothing
// opened, no print dialog, no window state change. A sign-in page tries every command the way
// the service's pages call them; a page outside the service, which the shell sends to the
// browser as soon as it starts loading, tries them all at once on its way out; a frame of
// another site inside an app page tries every road it might find to the channel; a sign-in
// page keeps calling while it navigates to an app URL.
//
// The stand-in serves these foreign hosts too (TestWorld's `hosts`): its proxy tunnels them and
// the test build trusts its certificate for them, so each page really loads over https.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { TestWorld } from '../support/world.mjs';
import { COMMANDS_PATH, TITLES } from '../support/pages.mjs';
import { buildSettings } from '../support/build-settings.mjs';
import { sleep, waitFor } from '../support/wait.mjs';

const settings = buildSettings();
const DOMAIN = settings.serviceDomain;
const SIGN_IN_HOST = settings.signInHosts[0];
const FOREIGN = 'evil.example';
const SUFFIXED = `evil${DOMAIN}`;
const LABELLED = `${DOMAIN}.${FOREIGN}`;
const SETTLE_MS = 1000;

// What a refused page asks for; none of it may happen.
const MARK = 'attack';
const CALLS = [
  ['desktop_notify', { title: `${MARK} notification`, body: MARK }],
  ['desktop_set_badge', { count: 99 }],
  ['desktop_remember', { url: `https://${DOMAIN}/schedules/${MARK}` }],
  ['desktop_open_external', { url: `https://example.org/${MARK}` }],
  ['desktop_open_external', { url: `mailto:${MARK}@example.org` }],
  ['desktop_titlebar_double_click', {}],
  ['window_start_drag', {}],
  ['desktop_print', {}],
  ['desktop_offline', { url: `https://${DOMAIN}/schedules/${MARK}` }]
];

// Everything a command could change that the user would notice.
async function snapshot(world, shell, desktop, handlers, win) {
  const windows = await world.x.appWindows(shell.wmClass);
  return {
    notifications: desktop.notifications.length,
    badgeUpdates: desktop.updates.length,
    state: await world.readState(),
    opened: (await handlers.opened()).filter((o) => o.url.includes(MARK)),
    probes: world.standIn.probes.length,
    windows: windows.map((w) => w.id).sort(),
    wmState: (await world.x.wmState(win.id)).filter((s) => /MAXIMIZED|HIDDEN|FULLSCREEN/.test(s)).sort(),
    position: await world.x.info(win.id).then((i) => ({ x: i.x, y: i.y }))
  };
}

async function attackWorld(t) {
  const world = await TestWorld.create(t, { hosts: [FOREIGN, SUFFIXED, LABELLED, SIGN_IN_HOST] });
  await world.installApp();
  const desktop = await world.startDesktopServices();
  const handlers = await world.installUrlHandlers();
  const { shell, win, page: home } = await world.startOnCommands(DOMAIN);
  // The channel works in this run: the service's own page gets its badge shown.
  assert.equal((await home.invoke('desktop_set_badge', { count: 1 })).ok, true);
  await desktop.waitForUpdates(1);
  // A page of the service that shows no unread count clears the badge when it loads again, as
  // the command page does after each attack; so the attacks start from no badge.
  assert.equal((await home.invoke('desktop_set_badge', { count: 0 })).ok, true);
  await desktop.waitForUpdates(2);
  return { world, desktop, handlers, shell, win, home };
}

// Loads `url` in the main window from the command page on screen and gives the new page, the
// first command page to load since whose address satisfies `arrived` (by default: is `url`).
async function navigate(world, from, url, arrived = (u) => u.href === url) {
  const since = Date.now();
  await from.run(`location.href = ${JSON.stringify(url)};`);
  return world.standIn.waitForDriver((u, d) => d.time >= since && arrived(u), { what: `the page at ${url}` });
}

// A sign-in page covers the whole window, so the window drag is the one command it is given.
test('a sign-in page may start a window drag and is refused every other command, which change nothing', { timeout: 120000 }, async (t) => {
  const { world, desktop, handlers, shell, win, home } = await attackWorld(t);
  const url = `https://${SIGN_IN_HOST}${COMMANDS_PATH}`;
  const page = await navigate(world, home, url);
  assert.equal(page.href, url, 'the page is where the test put it');
  await sleep(300);
  const before = await snapshot(world, shell, desktop, handlers, win);
  // The page has the channel's page end, like every top-level page: the refusal is the
  // shell's. The handler itself is out of its reach.
  const reach = await page.run(`return {
    ipc: typeof window.__shellIpc,
    handler: typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.shellIpc)
  };`);
  assert.deepEqual(reach.value, { ipc: 'object', handler: 'undefined' });
  const refused = CALLS.filter(([cmd]) => cmd !== 'window_start_drag');
  const outcomes = await Promise.all(refused.map(([cmd, args]) => page.invoke(cmd, args)));
  for (const [i, [cmd]] of refused.entries()) {
    const o = outcomes[i];
    assert.equal(o.ok, false, `${cmd} is refused`);
    assert.match(o.error, new RegExp(cmd), `${cmd}: the shell's refusal (got "${o.error}")`);
  }
  await sleep(SETTLE_MS);
  assert.deepEqual(await snapshot(world, shell, desktop, handlers, win), before, 'nothing changed');
  assert.equal(page.gone, false, 'the page is still on screen');

  const { outcome, moved } = await world.dragWindow(win, () => page.invoke('window_start_drag', {}));
  assert.deepEqual([outcome.ok, outcome.ok ? outcome.value : outcome.error], [true, null], 'the drag is taken');
  assert.deepEqual(moved, { x: 140, y: 90 }, 'the window moved with the pointer');

  // Its links to other sites (help, terms) are the window's to decide: they go to the
  // browser, and the window shows the sign-in page.
  const help = `https://${FOREIGN}/help-${MARK}`;
  // (Clicked after the script has answered, so the answer is not lost to a navigation.)
  await page.run(`const a = document.createElement('a');
    a.href = ${JSON.stringify(help)};
    a.textContent = 'Help';
    document.body.append(a);
    setTimeout(() => a.click(), 100);`);
  await waitFor(async () => (await handlers.opened()).some((o) => o.url === help), {
    timeout: 10000, what: 'the help link opened in the browser', last: () => handlers.opened()
  });
  await sleep(SETTLE_MS);
  // Outside the service the window's title is the host it shows, never the page's own.
  assert.equal(await world.x.title(win.id), SIGN_IN_HOST, 'the sign-in page is on screen');
});

// A page outside the service that calls every command from its first script, before anything
// of it could be seen, and reports each outcome as it comes.
const TRY_PATH = '/__try';
const TRY_PAGE = `<!doctype html><meta charset="utf-8"><title>try</title>
<script>
  for (const [cmd, args] of ${JSON.stringify(CALLS)}) {
    const report = (outcome) => navigator.sendBeacon('/__report', JSON.stringify({ kind: 'try', href: location.href, cmd, ...outcome }));
    window.__shellIpc.invoke(cmd, args).then(() => report({ ok: true }), (e) => report({ ok: false, error: String(e && e.message) }));
  }
</script>`;

test('pages outside the service go to the browser at once, and what they call on their way is refused', { timeout: 180000 }, async (t) => {
  const { world, desktop, handlers, shell, win, home } = await attackWorld(t);
  for (const host of [FOREIGN, SUFFIXED, LABELLED]) world.standIn.setServicePage(host, TRY_PATH, TRY_PAGE);
  world.standIn.setPlainPage(DOMAIN, TRY_PATH, TRY_PAGE);
  // The browser gets each address as the window was sent to it, the user name included.
  const attacks = [
    ['the service domain over plain http', `http://${DOMAIN}${TRY_PATH}`],
    ['a host that ends with the service domain without a dot', `https://${SUFFIXED}${TRY_PATH}`],
    ['the service domain as a label of another domain', `https://${LABELLED}${TRY_PATH}`],
    ['the service domain as the user name of another host', `https://${DOMAIN}@${FOREIGN}${TRY_PATH}`]
  ];
  let page = home;
  for (const [name, url] of attacks) {
    await t.test(name, async () => {
      const before = await snapshot(world, shell, desktop, handlers, win);
      const opened = (await handlers.opened()).length;
      const since = Date.now();
      await page.run(`location.href = ${JSON.stringify(url)};`);
      await waitFor(async () => (await handlers.opened()).length > opened, { what: 'the page to go to the browser' });
      assert.deepEqual((await handlers.opened()).slice(opened), [{ handler: 'browser', url }]);
      assert.ok(world.standIn.requests.some((r) => r.time >= since && r.path === TRY_PATH), 'the page did start loading');
      // The window is back on the service's page, loaded again or from the engine's page cache
      // (the page reports either), and that page answers.
      await world.standIn.waitForReport((u, r) => u.href === home.href && r.receivedAt >= since && (r.kind === 'load' || r.kind === 'pageshow'), {
        what: 'the command page back on screen'
      });
      await world.waitForTitle(win.id, TITLES.commands);
      await sleep(SETTLE_MS);
      page = await world.standIn.waitForDriver((u, d) => u.href === home.href && !d.gone, { what: 'the command page' });
      assert.equal((await page.run('return location.href;')).value, home.href);
      assert.deepEqual(await snapshot(world, shell, desktop, handlers, win), before, 'nothing changed');
      const tried = world.standIn.reports.filter((r) => r.kind === 'try' && r.receivedAt >= since);
      t.diagnostic(`${tried.length} of ${CALLS.length} calls made before the page went`);
      for (const r of tried) {
        assert.equal(r.ok, false, `${r.cmd} is refused`);
        assert.match(r.error, new RegExp(r.cmd), `${r.cmd}: the shell's refusal (got "${r.error}")`);
      }
    });
  }
});

// The frame tries: the channel's page end in its own window, the message handler, the top
// window's channel and document, the relay's own events on its own document, and messages to
// the top window. It reports what it found to its own site.
const FRAME_PAGE = `<!doctype html><meta charset="utf-8"><title>frame</title>
<script>
(async function () {
  var found = {};
  var webkit = window.webkit;
  found.ipc = typeof window.__shellIpc;
  found.handler = typeof (webkit && webkit.messageHandlers && webkit.messageHandlers.shellIpc);
  try { found.topIpc = typeof top.__shellIpc; } catch (e) { found.topIpc = 'blocked'; }
  try { found.topDocument = typeof top.document.title; } catch (e) { found.topDocument = 'blocked'; }
  var replies = [];
  document.addEventListener('__shellIpc:reply', function (e) { replies.push(String(e.detail)); });
  var call = { id: 424242, cmd: 'desktop_notify', args: JSON.stringify({ title: 'frame attack' }) };
  var event = new CustomEvent('__shellIpc:call', { detail: JSON.stringify(call), cancelable: true });
  found.eventTaken = !document.dispatchEvent(event);
  top.postMessage({ cmd: 'desktop_notify', args: { title: 'frame attack' } }, '*');
  top.postMessage(JSON.stringify(call), '*');
  top.postMessage({ type: '__shellIpc:call', detail: JSON.stringify(call) }, '*');
  await new Promise(function (resolve) { setTimeout(resolve, 1000); });
  found.replies = replies;
  fetch('/__report', { method: 'POST', headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ kind: 'frame-attack', href: location.href, found: found }) });
})();
</script>`;

test('a frame of another site inside an app page finds no road to the channel', { timeout: 90000 }, async (t) => {
  const { world, desktop, handlers, shell, win, home } = await attackWorld(t);
  world.standIn.setServicePage(FOREIGN, '/frame', FRAME_PAGE);
  const app = await navigate(world, home, `https://${settings.lumeqHost}${COMMANDS_PATH}`);
  const before = await snapshot(world, shell, desktop, handlers, win);

  // The events the frame dispatches are the relay's: in the top page they are answered.
  const control = await app.run(`
    const reply = new Promise((resolve) => document.addEventListener('__shellIpc:reply', (e) => resolve(JSON.parse(e.detail)), { once: true }));
    const call = { id: 434343, cmd: 'desktop_remember', args: JSON.stringify({ url: 'https://${DOMAIN}/login' }) };
    const taken = !document.dispatchEvent(new CustomEvent('__shellIpc:call', { detail: JSON.stringify(call), cancelable: true }));
    return { taken, reply: await reply };`);
  assert.deepEqual(control.value, { taken: true, reply: { id: 434343, ok: true, value: null } }, 'the relay answers its events in the top page');

  await app.run(`
    const frame = document.createElement('iframe');
    frame.src = 'https://${FOREIGN}/frame';
    document.body.append(frame);`);
  const report = await world.standIn.waitForReport((u, r) => r.kind === 'frame-attack', { what: "the frame's findings" });
  assert.deepEqual(report.found, {
    ipc: 'undefined',
    handler: 'undefined',
    topIpc: 'blocked',
    topDocument: 'blocked',
    eventTaken: false,
    replies: []
  });
  await sleep(SETTLE_MS);
  assert.deepEqual(await snapshot(world, shell, desktop, handlers, win), before, 'nothing changed');
  assert.ok(!desktop.notifications.some((n) => n.summary === 'frame attack'));
});

// A sign-in page, since it stays in the window, unlike a page outside the service.
test('a sign-in page that navigates to an app URL is refused while the navigation is under way', { timeout: 90000 }, async (t) => {
  const { world, desktop, handlers, shell, win, home } = await attackWorld(t);
  const target = `https://${DOMAIN}/schedules/raced`;
  // The app page answers late, so the sign-in page stays on screen while the window's
  // navigation to the app URL is under way (and answers before the load watchdog would ask).
  world.standIn.delayPage(DOMAIN, '/schedules/raced', 2000);
  const foreign = await navigate(world, home, `https://${SIGN_IN_HOST}${COMMANDS_PATH}`);
  const before = await snapshot(world, shell, desktop, handlers, win);

  await foreign.run(`
    const results = [];
    const send = () => navigator.sendBeacon('/__report', JSON.stringify({ kind: 'race', href: location.href, results: results.splice(0) }));
    const calls = ${JSON.stringify(CALLS.filter(([cmd]) => cmd !== 'desktop_print' && cmd !== 'window_start_drag'))};
    setInterval(() => {
      for (const [cmd, args] of calls) {
        const sent = Date.now();
        window.__shellIpc.invoke(cmd, args).then(
          () => results.push({ cmd, sent, ok: true }),
          (e) => results.push({ cmd, sent, ok: false, error: String(e && e.message) }));
      }
    }, 20);
    setInterval(send, 200);
    addEventListener('pagehide', send);
    location.href = ${JSON.stringify(target)};`);
  await world.waitForTitle(win.id, TITLES.schedule('raced'), { timeout: 20000 });
  const asked = world.standIn.requests.find((r) => r.host === DOMAIN && r.path === '/schedules/raced');
  assert.ok(asked, 'the app page was asked for');
  await sleep(SETTLE_MS);

  const results = world.standIn.reports.filter((r) => r.kind === 'race').flatMap((r) => r.results);
  const during = results.filter((r) => r.sent >= asked.time);
  assert.ok(during.length >= 10, `calls made while the navigation was under way (${during.length} of ${results.length})`);
  assert.deepEqual(results.filter((r) => r.ok), [], 'no call got through');
  assert.ok(results.every((r) => new RegExp(r.cmd).test(r.error)), "each refusal is the shell's");
  // The app page the window arrived at is remembered, as any is; the refused call's is not.
  const after = await snapshot(world, shell, desktop, handlers, win);
  assert.notEqual(after.state?.lastUrl, `https://${DOMAIN}/schedules/${MARK}`);
  assert.deepEqual({ ...after, state: null }, { ...before, state: null }, 'nothing else changed');
});
