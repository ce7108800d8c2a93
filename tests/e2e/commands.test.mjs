// Page commands, called the way the service's pages and the launch page call them
// (window.__shellIpc.invoke), checked by what the user gets: notifications on the desktop and
// what a click on one does, the launcher badge, the remembered location, the offline page,
// links opened by the desktop's default handlers, the print dialog, the window's title-bar
// double click and its drag.
//
// The service pages are the stand-in's command pages (/__commands), which run the calls the
// test queues; the launch page comes from the shell's own assets and is reached through
// WebKit's inspector instead. The desktop is a test's own: a notification server and a
// launcher-entry listener on its bus (tests/support/desktop-services.py), the app's desktop
// entry and recording link handlers in its XDG directories.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { APP_ID, TestWorld } from '../support/world.mjs';
import { COMMANDS_PATH, TITLES, drivenPage } from '../support/pages.mjs';
import { buildSettings } from '../support/build-settings.mjs';
import { sleep, waitFor } from '../support/wait.mjs';

const run = promisify(execFile);
const settings = buildSettings();
const DOMAIN = settings.serviceDomain;
const OFFLINE_TITLE = `${settings.productName} \u2014 Offline`;
const APP_URI = `application://${APP_ID}.desktop`;
const LAUNCH_PAGE = `${settings.assetScheme}://${settings.serviceDomain}/index.html`;
// Long enough for a signal or a file write that was going to come to have come.
const SETTLE_MS = 1000;

// The launch page's address for an offline target, as the URL Standard's
// application/x-www-form-urlencoded serializer writes the query.
function offlinePage(target) {
  return `${LAUNCH_PAGE}?${new URLSearchParams([['to', target], ['offline', '1']])}`;
}

// A shell whose main window opens on the service's command page (its remembered location).
// In a world with the inspector, the window's page is inspected from the launch page on.
async function startOnCommands(world) {
  await world.writeState({ lastUrl: `https://${DOMAIN}${COMMANDS_PATH}`, zoom: null });
  if (world.inspectorPort) world.standIn.probeMode = 'hang';
  const shell = world.launch();
  const win = await world.mainWindow(shell);
  if (world.inspectorPort) {
    await world.inspect((u) => u.startsWith(LAUNCH_PAGE), { what: 'the launch page' });
    world.standIn.probeMode = 'answer';
    world.standIn.release(200);
  }
  const page = await world.standIn.waitForDriver((u) => u.hostname === DOMAIN && u.pathname === COMMANDS_PATH, {
    what: 'the command page'
  });
  await world.waitForTitle(win.id, TITLES.commands);
  return { shell, win, page };
}

async function lastUrl(world) {
  return (await world.readState())?.lastUrl ?? null;
}

async function maximized(world, id) {
  const state = await world.x.wmState(id);
  return state.includes('_NET_WM_STATE_MAXIMIZED_VERT') && state.includes('_NET_WM_STATE_MAXIMIZED_HORZ');
}

// The shell's print dialog, a window of its own beside the main window.
async function printDialog(world, shell, mainId) {
  return waitFor(async () => (await world.x.appWindows(shell.wmClass)).find((w) => w.id !== mainId && w.viewable), {
    what: 'the print dialog',
    last: async () => (await world.x.appWindows(shell.wmClass)).map((w) => `"${w.title}" ${w.mapState}`)
  });
}

// Opens the print dialog with `fire` (which queues desktop_print and gives what tells the
// outcome), keeps a picture of it, closes it with Escape and gives the call's outcome.
async function printAndCancel(world, shell, win, name, fire) {
  const outcome = await fire();
  const dialog = await printDialog(world, shell, win.id);
  await world.screenshot(dialog.id, name, { timeout: 3000 });
  assert.equal(dialog.title, 'Print', 'the dialog is the print dialog');
  await world.x.key(dialog.id, 'Escape');
  await waitFor(async () => !(await world.x.appWindows(shell.wmClass)).some((w) => w.id === dialog.id && w.viewable), {
    what: 'the print dialog to close'
  });
  return outcome();
}

// What the page got: { value } when the call resolved, { error } when it was rejected.
function answer(outcome) {
  return outcome.ok ? { value: outcome.value } : { error: outcome.error };
}

test('desktop_notify: the texts reach the desktop cut to 200 and 1000 characters, and a click brings the main window back', { timeout: 120000 }, async (t) => {
  const world = await TestWorld.create(t);
  await world.installApp();
  const desktop = await world.startDesktopServices();
  const { shell, win, page } = await startOnCommands(world);

  const smile = '\u{1F600}';
  const cases = [
    { name: 'plain', args: { title: 'Shift swap', body: 'Ana took your Tuesday shift' }, summary: 'Shift swap', body: 'Ana took your Tuesday shift' },
    { name: 'no body', args: { title: 'Reminder' }, summary: 'Reminder', body: '' },
    { name: 'long title, null body', args: { title: 'x'.repeat(250), body: null }, summary: 'x'.repeat(200), body: '' },
    // 200 emoji are 800 bytes and 400 UTF-16 units: all of them stay.
    { name: 'emoji', args: { title: smile.repeat(201), body: '\u00e9'.repeat(999) + smile + smile }, summary: smile.repeat(200), body: '\u00e9'.repeat(999) + smile },
    // A cut by UTF-16 units would split the emoji; one by bytes would fall before it.
    { name: 'emoji at the cut', args: { title: 'a'.repeat(199) + smile + 'b', body: 'y'.repeat(1000) + 'z' }, summary: 'a'.repeat(199) + smile, body: 'y'.repeat(1000) }
  ];
  for (const c of cases) {
    assert.deepEqual(answer(await page.invoke('desktop_notify', c.args)), { value: null }, c.name);
  }
  const shown = await desktop.waitForNotifications(cases.length);
  for (const [i, c] of cases.entries()) {
    const n = shown[i];
    assert.equal(n.summary, c.summary, `${c.name}: title`);
    assert.equal(n.body, c.body, `${c.name}: body`);
    assert.ok(n.actions.includes('default'), `${c.name}: a click does something (actions: ${n.actions})`);
    if (n.via === 'portal') {
      // The portal gets the app's own ids: numbered from 1 in the run.
      assert.equal(n.id, `tm-${i + 1}`, `${c.name}: id`);
    } else {
      // Every notification is a new one: none replaces an earlier one of the run.
      assert.equal(n.replaces_id, 0, `${c.name}: a notification of its own`);
      assert.equal(n.hints['desktop-entry'], APP_ID, `${c.name}: under the app's desktop entry`);
    }
  }
  await sleep(SETTLE_MS);
  assert.equal(desktop.notifications.length, cases.length, 'one notification per call');

  // Closed: the main window hides; a click on a notification brings it back.
  await world.x.close(win.id);
  await waitFor(async () => !(await world.x.info(win.id)).viewable, { what: 'the main window to hide' });
  await desktop.click(shown[0].id);
  await world.mainWindow(shell, { what: 'the main window back after the click' });

  // Minimized: the click brings it back too.
  await world.x.minimize(win.id);
  await waitFor(async () => !(await world.x.info(win.id)).viewable, { what: 'the main window to minimize' });
  await desktop.click(shown.at(-1).id);
  await world.mainWindow(shell, { what: 'the minimized main window back after the click' });
  assert.ok(!(await world.x.wmState(win.id)).includes('_NET_WM_STATE_HIDDEN'), 'no longer minimized');
  assert.ok(shell.running);
});

test('desktop_notify: without a desktop entry for the app nothing is shown and the page still gets null', { timeout: 60000 }, async (t) => {
  const world = await TestWorld.create(t);
  const desktop = await world.startDesktopServices();
  if (desktop.portal) {
    t.skip('this machine looks like a sandbox to GIO (/.flatpak-info), where the app always counts as installed');
    return;
  }
  const { page } = await startOnCommands(world);
  for (const title of ['first', 'second']) {
    assert.deepEqual(answer(await page.invoke('desktop_notify', { title, body: 'not shown' })), { value: null });
  }
  await sleep(SETTLE_MS);
  assert.deepEqual(desktop.notifications, [], 'no notification reached the desktop');
});

test('desktop_set_badge: the launcher shows a count on a change only; zero, less and none remove it; a fraction is refused', { timeout: 60000 }, async (t) => {
  const world = await TestWorld.create(t);
  const desktop = await world.startDesktopServices();
  const { page } = await startOnCommands(world);

  // Each call, and the launcher-entry update it must cause (visible count, or none).
  const steps = [
    { args: {}, update: null },
    { args: { count: 3 }, update: 3 },
    { args: { count: 3 }, update: null },
    { args: { count: 2.5 }, refused: true },
    { args: { count: '4' }, refused: true },
    { args: { count: 0 }, update: 'removed' },
    { args: { count: -2 }, update: null },
    { args: { count: 7 }, update: 7 },
    { args: { count: null }, update: 'removed' },
    { args: { count: 12 }, update: 12 },
    { args: { count: -1 }, update: 'removed' }
  ];
  let query = null;
  for (const step of steps) {
    const got = answer(await page.invoke('desktop_set_badge', step.args));
    if (step.refused) assert.ok(got.error, `${JSON.stringify(step.args)} is refused (got ${JSON.stringify(got)})`);
    else assert.deepEqual(got, { value: null }, JSON.stringify(step.args));
    if (step.update === 3) {
      // A dock started now asks the entry what it shows.
      const [first] = await desktop.waitForUpdates(1);
      query = { sender: first.sender, path: first.path };
      const state = await desktop.query(query.sender, query.path);
      assert.equal(state.app_uri, APP_URI);
      assert.deepEqual(pickBadge(state.properties), { count: 3, visible: true }, 'Query while 3 is shown');
    }
  }
  const expected = steps.filter((s) => s.update !== null && !s.refused).map((s) => s.update);
  const updates = await desktop.waitForUpdates(expected.length);
  await sleep(SETTLE_MS);
  assert.equal(desktop.updates.length, expected.length, `one update per change: ${JSON.stringify(desktop.updates.map((u) => u.properties))}`);
  for (const [i, update] of updates.entries()) {
    assert.equal(update.app_uri, APP_URI);
    assert.equal(update.path, query.path, 'every update comes from the one entry');
    const badge = pickBadge(update.properties);
    if (expected[i] === 'removed') assert.equal(badge.visible, false, `update ${i + 1} removes the badge`);
    else assert.deepEqual(badge, { count: expected[i], visible: true }, `update ${i + 1}`);
  }
  const state = await desktop.query(query.sender, query.path);
  assert.equal(pickBadge(state.properties).visible, false, 'Query once removed');
});

function pickBadge(properties) {
  return { count: properties.count, visible: properties['count-visible'] };
}

test('desktop_remember: a remembered route is kept as https://host/path; anything else leaves the stored location', { timeout: 60000 }, async (t) => {
  const world = await TestWorld.create(t);
  const { lumeqHost } = settings;
  const { page } = await startOnCommands(world);
  const start = await lastUrl(world);

  // Each URL, and the stored location after the call (null: unchanged).
  const cases = [
    [`https://${lumeqHost}/g/acme/inbox?tab=2#top`, `https://${lumeqHost}/g/acme/inbox`],
    [`https://${DOMAIN}:443/schedules/week?x=1#f`, `https://${DOMAIN}/schedules/week`],
    [`https://${DOMAIN}/login?next=%2Fschedules`, null],
    [`https://${DOMAIN}/schedulesX`, null],
    [`http://${DOMAIN}/schedules`, null],
    [`https://evil.example/schedules`, null],
    [`https://evil${DOMAIN}/schedules`, null],
    ['/schedules', null],
    ['not a url', null]
  ];
  let stored = start;
  for (const [url, expected] of cases) {
    assert.deepEqual(answer(await page.invoke('desktop_remember', { url })), { value: null }, url);
    if (expected) {
      await waitFor(async () => (await lastUrl(world)) === expected, { timeout: 5000, what: `"${expected}" stored`, last: () => lastUrl(world) });
      stored = expected;
    } else {
      await sleep(300);
      assert.equal(await lastUrl(world), stored, `${url} leaves the stored location`);
    }
  }
  assert.ok((await page.invoke('desktop_remember', { url: 42 })).error, 'a number for url is refused');
  assert.ok((await page.invoke('desktop_remember', {})).error, 'a missing url is refused');
  assert.equal(await lastUrl(world), stored);
});

test('desktop_offline: the window shows the offline page for the address, or for the sign-in page, and goes there once the service answers', { timeout: 90000 }, async (t) => {
  const world = await TestWorld.create(t, { inspector: true });
  const { vorrelHost } = settings;
  const { win, page } = await startOnCommands(world);
  // The launch page waits for the service's answer until the test releases it.
  world.standIn.probeMode = 'hang';

  // An app URL whose query holds "&" and spaces comes back whole in "to".
  const address = `https://${DOMAIN}${COMMANDS_PATH}?a=1&b=two words&c=%26#part two`;
  const target = new URL(address).href;
  page.fire('desktop_offline', { url: address });
  await world.waitForTitle(win.id, OFFLINE_TITLE);
  const launch = await world.inspect((u) => u.startsWith(LAUNCH_PAGE), { what: 'the offline page' });
  const shown = await launch.evaluate('location.href');
  assert.equal(shown, offlinePage(target));
  assert.equal(new URL(shown).searchParams.get('to'), target, 'to is the parsed address');
  await world.screenshot(win.id, 'offline page from a command');

  // Another site, a sign-in host, text that is no URL, plain http: the sign-in page instead.
  // These calls come from the launch page itself, which may call every command too; each
  // follows a call for an app URL, so that every one of them shows in the page's address.
  const signIn = `https://${DOMAIN}/login`;
  const offlineFrom = async (url, expected) => {
    await launch.fire('desktop_offline', { url });
    await world.inspect((u) => u === offlinePage(expected), { what: `the offline page for ${url}` });
    assert.equal(await launch.evaluate('location.href'), offlinePage(expected), url);
  };
  const others = ['https://evil.example/schedules', `https://${settings.signInHosts[0]}/`, 'not a url', `http://${DOMAIN}/schedules`];
  for (const [i, url] of others.entries()) {
    await offlineFrom(`https://${DOMAIN}/schedules/${i}`, `https://${DOMAIN}/schedules/${i}`);
    await offlineFrom(url, signIn);
  }

  // Back to an app URL, then the service answers: the window goes to the address.
  const vorrel = `https://${vorrelHost}${COMMANDS_PATH}?from=offline`;
  await offlineFrom(vorrel, vorrel);
  world.standIn.release(200);
  world.standIn.probeMode = 'answer';
  const arrived = await world.standIn.waitForDriver((u) => u.href === vorrel, { what: 'the Vorrel page once the service answers' });
  assert.equal(arrived.href, vorrel);
  await world.waitForTitle(win.id, TITLES.commands);
});

test('desktop_open_external: web and mail links go to the desktop\'s default handlers; file: and text that is no URL are refused', { timeout: 60000 }, async (t) => {
  const world = await TestWorld.create(t);
  const handlers = await world.installUrlHandlers();
  const { page } = await startOnCommands(world);

  const opened = [
    // The handler gets the URL as the URL parser writes it.
    { url: 'HTTPS://Example.ORG/a b?q=1#top', handler: 'browser', as: 'https://example.org/a%20b?q=1#top' },
    { url: `https://${DOMAIN}/schedules`, handler: 'browser', as: `https://${DOMAIN}/schedules` },
    { url: 'mailto:team@example.com?subject=Shift%20swap', handler: 'mail', as: 'mailto:team@example.com?subject=Shift%20swap' }
  ];
  for (const o of opened) {
    assert.deepEqual(answer(await page.invoke('desktop_open_external', { url: o.url })), { value: null }, o.url);
  }
  for (const url of ['file:///etc/passwd', 'javascript:alert(1)', 'ftp://example.org/']) {
    assert.deepEqual(answer(await page.invoke('desktop_open_external', { url })), { error: "This link can't be opened." }, url);
  }
  const notUrl = answer(await page.invoke('desktop_open_external', { url: 'not a url' }));
  assert.ok(notUrl.error && notUrl.error !== "This link can't be opened.", `text that is no URL: the parser's error (${notUrl.error})`);

  const log = await waitFor(async () => {
    const entries = await handlers.opened();
    return entries.length >= opened.length ? entries : null;
  }, { what: 'the handlers to be started', last: () => handlers.opened() });
  await sleep(SETTLE_MS);
  const byUrl = (a, b) => a.url.localeCompare(b.url);
  assert.deepEqual([...(await handlers.opened())].sort(byUrl), opened.map((o) => ({ handler: o.handler, url: o.as })).sort(byUrl));
  assert.equal(log.length, opened.length, 'nothing else was opened');
});

test('desktop_print: the print dialog opens for the window and the call settles once it is closed', { timeout: 60000 }, async (t) => {
  const world = await TestWorld.create(t);
  const { shell, win, page } = await startOnCommands(world);
  const outcome = await printAndCancel(world, shell, win, 'print dialog', async () => {
    const id = page.fire('desktop_print', {});
    return () => page.outcomeOf(id);
  });
  assert.deepEqual(answer(outcome), { value: null }, 'a cancelled dialog is no error');
  assert.ok(shell.running);
});

// A page's own window.print() takes the shell's print path too: the engine's own dialog,
// closed with Escape, is destroyed twice, which GTK reports as critical warnings.
test('window.print(): the print dialog opens for the window and Escape closes it cleanly', { timeout: 60000 }, async (t) => {
  const world = await TestWorld.create(t);
  const { shell, win, page } = await startOnCommands(world);
  // As a user prints: a page whose load has finished (the engine holds a print asked for during
  // a load until the load ends).
  await world.standIn.waitForReport((u, r) => u.pathname === COMMANDS_PATH && r.kind === 'load', {
    what: 'the command page loaded'
  });
  const outcome = await printAndCancel(world, shell, win, 'print dialog of window.print', async () => {
    const id = page.queueAction({ op: 'run', script: 'window.print(); return "printed";' });
    return () => page.outcomeOf(id);
  });
  assert.deepEqual(answer(outcome), { value: 'printed' }, 'window.print() returned to the page');
  await sleep(SETTLE_MS);
  assert.ok(shell.running, 'the shell still runs');
  const log = await readFile(shell.logFile, 'utf8');
  assert.doesNotMatch(log, /CRITICAL/, 'no critical warning (a dialog destroyed twice, ...)');
});

// Printing to a file as a user does: in the real print dialog, GTK's own "Print to File"
// printer, PDF, a name in the test's folder, Print. The PDF holds the page's text.
test('window.print() to a PDF file through the print dialog keeps the schedule\'s text', { timeout: 90000 }, async (t) => {
  const world = await TestWorld.create(t);
  const schedulePath = '/schedules/week';
  world.standIn.setServicePage(DOMAIN, schedulePath, drivenPage({
    title: TITLES.schedule('week'),
    body: `<main class="content"><h1>Week 12 roster</h1>
<p>Ana Ortega: early shift, Tuesday 06:00 to 14:00</p><p>Bo Lindqvist: night shift, Friday</p></main>`
  }));
  await world.writeState({ lastUrl: `https://${DOMAIN}${schedulePath}`, zoom: null });
  const shell = world.launch();
  const win = await world.mainWindow(shell);
  const page = await world.standIn.waitForDriver((u) => u.pathname === schedulePath, { what: 'the schedule page' });
  await world.standIn.waitForReport((u, r) => u.pathname === schedulePath && r.kind === 'load', {
    what: 'the schedule page loaded'
  });
  const printed = page.queueAction({ op: 'run', script: 'window.print(); return "printed";' });
  const dialog = await printDialog(world, shell, win.id);
  const others = async () => (await world.x.appWindows(shell.wmClass)).filter((w) => w.viewable && w.id !== win.id && w.id !== dialog.id);
  // The dialog's General tab: the printer list at the top, the file printer's own options (its
  // file, its format) below it once that printer is chosen.
  const at = (left, top) => ({ left, top, width: 0, height: 0 });
  await world.clickAt(dialog.id, at(84, 92));
  const chooser = await waitFor(async () => {
    await world.clickAt(dialog.id, at(158, 286));
    return (await others())[0] ?? (await sleep(500), null);
  }, { what: 'the file chooser of "Print to File"', last: async () => (await world.screenshot(dialog.id, 'print to file dialog', { timeout: 0 })).file });
  const file = path.join(world.root, 'week-12.pdf');
  await world.x.key(chooser.id, 'ctrl+a');
  await world.x.exec('xdotool', ['type', '--delay', '10', file]);
  await world.x.key(chooser.id, 'Return');
  await waitFor(async () => (await others()).length === 0, { what: 'the file chooser to close' });
  // The chooser gives the keyboard back to the file button; the format's choices come next.
  await world.x.key(dialog.id, 'Tab');
  await world.x.key(dialog.id, 'space');
  await world.screenshot(dialog.id, 'print to file', { timeout: 3000 });
  const { width, height } = await world.x.info(dialog.id);
  await world.clickAt(dialog.id, at(width - 44, height - 29));
  await waitFor(async () => !(await world.x.appWindows(shell.wmClass)).some((w) => w.id === dialog.id && w.viewable), {
    what: 'the print dialog to close'
  });
  assert.deepEqual(answer(await page.outcomeOf(printed)), { value: 'printed' });
  // The file is written while the engine prints; its text is whole once poppler reads it.
  const text = await waitFor(async () => {
    const out = await run('pdftotext', [file, '-']).then((r) => r.stdout, () => '');
    return out.includes('night shift') ? out : null;
  }, { what: 'the PDF with the schedule\'s text', last: () => run('ls', ['-l', world.root]).then((r) => r.stdout) });
  assert.equal((await readFile(file)).subarray(0, 5).toString(), '%PDF-', 'the file is a PDF');
  for (const line of ['Week 12 roster', 'Ana Ortega: early shift, Tuesday 06:00 to 14:00', 'Bo Lindqvist: night shift, Friday']) {
    assert.match(text.replace(/[ \t]+/g, ' '), new RegExp(line), `the PDF holds "${line}"`);
  }
  assert.ok(shell.running, 'the shell still runs');
});

// The desktop's title-bar double-click setting and what the call does to a normal window,
// then to the same window again.
for (const { setting, first, second } of [
  { setting: null, first: 'maximized', second: 'normal' },
  { setting: 'toggle-maximize', first: 'maximized', second: 'normal' },
  { setting: 'minimize', first: 'minimized' },
  { setting: 'none', first: 'normal', second: 'normal' }
]) {
  test(`desktop_titlebar_double_click with gtk-titlebar-double-click ${setting ?? 'unset'}`, { timeout: 60000 }, async (t) => {
    const world = await TestWorld.create(t);
    if (setting) await world.gtkSettings({ 'gtk-titlebar-double-click': setting });
    const { win, page } = await startOnCommands(world);
    const stateNow = async () => {
      const info = await world.x.info(win.id);
      if (!info.viewable || (await world.x.wmState(win.id)).includes('_NET_WM_STATE_HIDDEN')) return 'minimized';
      return (await maximized(world, win.id)) ? 'maximized' : 'normal';
    };
    assert.equal(await stateNow(), 'normal');
    for (const expected of [first, second].filter(Boolean)) {
      assert.deepEqual(answer(await page.invoke('desktop_titlebar_double_click', {})), { value: null });
      if (expected === 'normal') await sleep(SETTLE_MS);
      await waitFor(async () => (await stateNow()) === expected, { timeout: 5000, what: `the window ${expected}`, last: stateNow });
    }
  });
}

test('window_start_drag: with the button held the window follows the pointer', { timeout: 60000 }, async (t) => {
  const world = await TestWorld.create(t);
  const { win, page } = await startOnCommands(world);
  const { outcome, moved } = await world.dragWindow(win, () => page.invoke('window_start_drag', {}));
  assert.deepEqual(answer(outcome), { value: null });
  assert.deepEqual(moved, { x: 140, y: 90 }, 'the window moved with the pointer');
});

test('the launch page may call every command and start a drag', { timeout: 120000 }, async (t) => {
  const world = await TestWorld.create(t, { inspector: true });
  await world.installApp();
  const desktop = await world.startDesktopServices();
  const handlers = await world.installUrlHandlers();
  // The launch page stays on screen while the service does not answer its probe.
  world.standIn.probeMode = 'hang';
  const shell = world.launch();
  const win = await world.mainWindow(shell);
  await world.standIn.waitForProbes(1);
  const page = await world.inspect((u) => u.startsWith(LAUNCH_PAGE), { what: 'the launch page' });

  assert.deepEqual(answer(await page.invoke('desktop_notify', { title: 'From the launch page', body: null })), { value: null });
  const [note] = await desktop.waitForNotifications(1);
  assert.deepEqual([note.summary, note.body], ['From the launch page', '']);

  assert.deepEqual(answer(await page.invoke('desktop_set_badge', { count: 4 })), { value: null });
  const [badge] = await desktop.waitForUpdates(1);
  assert.deepEqual(pickBadge(badge.properties), { count: 4, visible: true });

  const remembered = `https://${DOMAIN}/schedules/from-launch`;
  assert.deepEqual(answer(await page.invoke('desktop_remember', { url: `${remembered}?q=1` })), { value: null });
  await waitFor(async () => (await lastUrl(world)) === remembered, { timeout: 5000, what: 'the remembered location', last: () => lastUrl(world) });

  assert.deepEqual(answer(await page.invoke('desktop_open_external', { url: 'https://example.org/from-launch' })), { value: null });
  await waitFor(async () => (await handlers.opened()).some((o) => o.url === 'https://example.org/from-launch'), { what: 'the link opened' });

  assert.deepEqual(answer(await page.invoke('desktop_titlebar_double_click', {})), { value: null });
  await waitFor(() => maximized(world, win.id), { timeout: 5000, what: 'the window to maximize' });
  assert.deepEqual(answer(await page.invoke('desktop_titlebar_double_click', {})), { value: null });
  await waitFor(async () => !(await maximized(world, win.id)), { timeout: 5000, what: 'the window to restore' });

  const { outcome, moved } = await world.dragWindow(win, () => page.invoke('window_start_drag', {}));
  assert.deepEqual(answer(outcome), { value: null });
  assert.deepEqual(moved, { x: 140, y: 90 }, 'the window moved with the pointer');

  const printed = await printAndCancel(world, shell, win, 'print dialog from the launch page', async () => {
    const pending = page.invoke('desktop_print', {});
    return () => pending;
  });
  assert.deepEqual(answer(printed), { value: null });

  const target = `https://${DOMAIN}/schedules/7`;
  await page.fire('desktop_offline', { url: target });
  await world.inspect((u) => u === offlinePage(target), { what: 'the offline page for the address' });
  await world.waitForTitle(win.id, OFFLINE_TITLE);
});
