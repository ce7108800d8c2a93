// The desktop bridge in the shell's main window, with real input on the virtual desktop: a top
// bar moved clear of the window controls whose empty space moves the window, links that leave
// for the desktop's default handlers, a page's notification and unread count on the desktop,
// and the section jumps the menu will call.
//
// The page is the stand-in's bridge page (tests/support/stand-in.mjs), which runs the scripts a
// test queues, so the test measures the page from inside it.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { TestWorld } from '../support/world.mjs';
import { BRIDGE_PATH, BRIDGE_TITLE } from '../support/stand-in.mjs';
import { TITLES } from '../support/pages.mjs';
import { buildSettings } from '../support/build-settings.mjs';
import { sleep, waitFor } from '../support/wait.mjs';
import { BAND, LEFT_LAYOUT } from '../support/window-controls.mjs';

const settings = buildSettings();
const { lumeqHost } = settings;
const BRIDGE_URL = `https://${lumeqHost}${BRIDGE_PATH}`;
const LAUNCH_PAGE = `${settings.assetScheme}://${settings.serviceDomain}/index.html`;
const SETTLE_MS = 1000;

// A shell whose main window opens on the bridge page (its remembered location).
async function startOnBridge(world) {
  await world.writeState({ lastUrl: BRIDGE_URL, zoom: null });
  const shell = world.launch();
  const win = await world.mainWindow(shell);
  const page = await world.standIn.waitForDriver((u) => u.href === BRIDGE_URL, { what: 'the bridge page' });
  await world.waitForTitle(win.id, BRIDGE_TITLE);
  return { shell, win, page };
}

async function run(page, script) {
  const outcome = await page.run(script);
  if (!outcome.ok) throw new Error(`the page failed: ${outcome.error}`);
  return outcome.value;
}

// An element's box in the page once the bridge's queued scan has run, in CSS pixels.
function box(page, id) {
  return run(page, `
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    const { left, top, width, height } = document.getElementById(${JSON.stringify(id)}).getBoundingClientRect();
    return { left, top, width, height };`);
}

// A press at (x, y) of the window, a move with the button held, a release; where the window went.
async function pressAndMove(world, win, x, y, { dx = 120, dy = 80 } = {}) {
  const before = await world.settledGeometry(win.id);
  const [sx, sy] = [before.x + Math.round(x), before.y + Math.round(y)];
  await world.x.exec('xdotool', ['mousemove', '--sync', String(sx), String(sy), 'mousedown', '1']);
  try {
    // The press reaches the page, the page asks the shell, the shell hands the move to the
    // window manager.
    await sleep(300);
    for (let step = 1; step <= 10; step++) {
      await world.x.exec('xdotool', ['mousemove', '--sync', String(sx + (dx * step) / 10), String(sy + (dy * step) / 10)]);
      await sleep(30);
    }
  } finally {
    await world.x.exec('xdotool', ['mouseup', '1']);
  }
  await sleep(300);
  const after = await world.settledGeometry(win.id);
  return { x: after.x - before.x, y: after.y - before.y };
}

async function clickAt(world, win, { left, top, width, height }) {
  const { x, y } = await world.x.info(win.id);
  await world.x.exec('xdotool', ['mousemove', '--sync', String(x + Math.round(left + width / 2)), String(y + Math.round(top + height / 2)), 'click', '1']);
}

test('the top bar clears the window controls, and its empty space moves the window while its controls do not', { timeout: 90000 }, async (t) => {
  const world = await TestWorld.create(t);
  // All four buttons at the top left: the left band is 130 px wide.
  await world.decorationLayout(LEFT_LAYOUT);
  const { win, page } = await startOnBridge(world);

  const logo = await box(page, 'logo');
  const bar = await run(page, `const bar = document.getElementById('bar');
    return { padding: getComputedStyle(bar).paddingLeft, fitted: bar.hasAttribute('data-tm-titlebar') };`);
  assert.deepEqual(bar, { padding: `${BAND.right}px`, fitted: true }, 'the bar gets the padding');
  assert.equal(logo.left, BAND.right, 'the logo starts at the right end of the window controls');
  await world.screenshot(win.id, 'top bar under the window controls');

  // Empty bar space between the section link and the bell.
  const bell = await box(page, 'bell');
  const link = await box(page, 'schedules');
  const empty = { x: (link.left + link.width + bell.left) / 2, y: 28 };
  assert.ok(bell.left - (link.left + link.width) > 100, 'the bar has empty space');
  assert.deepEqual(await pressAndMove(world, win, empty.x, empty.y), { x: 120, y: 80 }, 'a drag on empty bar space moves the window');
  assert.deepEqual(await pressAndMove(world, win, bell.left + bell.width / 2, bell.top + bell.height / 2), { x: 0, y: 0 },
    'a drag that starts on the bell leaves the window where it is');
  assert.deepEqual(await pressAndMove(world, win, 400, 300), { x: 0, y: 0 }, 'a drag on the page below the bar leaves it too');
});

test('links to another site and to mail go to the desktop\'s default handlers, and the window stays on its page', { timeout: 60000 }, async (t) => {
  const world = await TestWorld.create(t);
  const handlers = await world.installUrlHandlers();
  const { win, page } = await startOnBridge(world);

  await clickAt(world, win, await box(page, 'foreign'));
  await clickAt(world, win, await box(page, 'mail'));
  await waitFor(async () => (await handlers.opened()).length >= 2, { what: 'both links opened', last: () => handlers.opened() });
  await sleep(SETTLE_MS);
  assert.deepEqual(await handlers.opened(), [
    { handler: 'browser', url: 'https://example.org/shift-guide' },
    { handler: 'mail', url: 'mailto:team@example.org?subject=Swap' }
  ]);
  assert.equal(await run(page, 'return location.href;'), BRIDGE_URL, 'the window stayed on its page');
  assert.equal(world.standIn.tunnels.filter((t) => t.host === 'example.org').length, 0, 'the window never tried the other site');
});

test('a page\'s notification reaches the desktop, and its unread count the launcher', { timeout: 60000 }, async (t) => {
  const world = await TestWorld.create(t);
  await world.installApp();
  const desktop = await world.startDesktopServices();
  const { page } = await startOnBridge(world);

  const shown = await run(page, `return await new Promise((resolve) => {
    const n = new Notification('Shift swap', { body: 'Ana took your Tuesday shift', tag: 'swap-1' });
    n.onshow = () => resolve([Notification.permission, 'show']);
    n.onerror = () => resolve([Notification.permission, 'error']);
  });`);
  assert.deepEqual(shown, ['granted', 'show']);
  const [note] = await desktop.waitForNotifications(1);
  assert.deepEqual([note.summary, note.body], ['Shift swap', 'Ana took your Tuesday shift']);

  // Each change, and the badge the launcher must show after it (null: no update).
  const steps = [
    ["document.getElementById('bell').setAttribute('aria-label', 'Notifications (4 unread)')", 4],
    ["document.title = '(9) ' + document.title", null],
    ['navigator.setAppBadge(12)', 12],
    ['navigator.clearAppBadge()', 'removed']
  ];
  for (const [script] of steps) {
    await run(page, `${script}; await new Promise((resolve) => setTimeout(resolve, 200));`);
  }
  const expected = steps.map(([, badge]) => badge).filter((badge) => badge !== null);
  const updates = await desktop.waitForUpdates(expected.length);
  await sleep(SETTLE_MS);
  assert.equal(desktop.updates.length, expected.length, `one update per change: ${JSON.stringify(desktop.updates.map((u) => u.properties))}`);
  updates.forEach((update, i) => {
    const badge = { count: update.properties.count, visible: update.properties['count-visible'] };
    if (expected[i] === 'removed') assert.equal(badge.visible, false, `update ${i + 1} removes the badge`);
    else assert.deepEqual(badge, { count: expected[i], visible: true }, `update ${i + 1}`);
  });
});

test('section jumps click the page\'s own link for the section, or load the section', { timeout: 90000 }, async (t) => {
  const world = await TestWorld.create(t, { inspector: true });
  await startOnBridge(world);
  const inspected = await world.inspect((u) => u === BRIDGE_URL, { what: 'the bridge page' });
  const jumps = [
    ['schedule', `https://${lumeqHost}/schedules?from=link`],
    ['people', `https://${lumeqHost}/radiologists`],
    ['home', `https://${lumeqHost}/post-login`]
  ];
  for (const [section, target] of jumps) {
    await inspected.evaluate(`window.__tmDesktop.go(${JSON.stringify(section)})`);
    await world.standIn.waitForReport((u) => u.href === target, { what: `the page at ${target} after the ${section} jump` });
  }
});

// The launch page's address names the service's domain, but the page is the shell's own.
test('the launch page sends no unread count, and a section jump on it loads the default start', { timeout: 90000 }, async (t) => {
  const world = await TestWorld.create(t, { inspector: true });
  await world.installApp();
  const desktop = await world.startDesktopServices();
  // The launch page stays on screen while the service does not answer its probe.
  world.standIn.probeMode = 'hang';
  const shell = world.launch();
  const win = await world.mainWindow(shell);
  await world.standIn.waitForProbes(1);
  const page = await world.inspect((u) => u.startsWith(LAUNCH_PAGE), { what: 'the launch page' });
  await page.evaluate("document.title = '(3) ' + document.title");
  await sleep(SETTLE_MS);
  assert.deepEqual(desktop.updates.map((u) => u.properties), [], 'no launcher update');
  await page.evaluate("window.__tmDesktop.go('schedule')");
  await world.waitForTitle(win.id, TITLES.login);
});
