// The shell on KDE's compositor, KWin, headless on its virtual back-end, with a pointer given
// through KWin's fake input: the main window appears with the service page, its minimize,
// maximize and close buttons work, a closed window comes back on a second launch, and a click
// on the shell's notification brings the window back.
//
// Where the window is and what state it is in are KWin's own word (a script run through its
// scripting interface), never the shell's. Each test also looks where nothing should happen, so
// that a look which always agrees would fail it. Where KWin cannot run at all, the tests skip
// with what it printed.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { TestWorld } from '../support/world.mjs';
import { COMMANDS_PATH } from '../support/pages.mjs';
import { buildSettings } from '../support/build-settings.mjs';
import { sleep, waitFor } from '../support/wait.mjs';

const DOMAIN = buildSettings().serviceDomain;
const SCREEN = { width: 1920, height: 1080 };
// Long enough for a window that was going to come back by itself to have done it.
const SETTLE_MS = 1500;

// The round buttons in the band at the page's top-left, where the layout the tests set puts
// them, from the window's own corner (KWin's frame of a window that draws its own controls is
// the window without its shadow).
const LAYOUT = 'close,minimize,maximize:';
const BUTTONS = { close: 20, minimize: 50, maximize: 80 };
const BAND_MIDDLE = 26;
// Level with the buttons, well clear of them: a click there is no button's.
const BAND_ELSEWHERE = 400;

async function kwinWorld(t) {
  try {
    const world = await TestWorld.create(t, { wayland: { compositor: 'kwin', ...SCREEN } });
    await world.decorationLayout(LAYOUT);
    return world;
  } catch (error) {
    if (!error.kwinStopped) throw error;
    t.skip(error.message);
    return null;
  }
}

// The shell's windows as KWin has them.
async function windowsOf(world, shell) {
  return (await world.wayland.windows()).filter((w) => w.pid === shell.pid);
}

// The shell's one window once `accept` holds for it.
async function shellWindow(world, shell, accept = () => true, what = 'the main window in KWin') {
  let last;
  return waitFor(async () => {
    if (!shell.running) throw new Error(`the shell exited (${JSON.stringify(await shell.exit)}); log: ${shell.logFile}`);
    last = await windowsOf(world, shell);
    return last.length === 1 && accept(last[0]) ? last[0] : null;
  }, { timeout: 30000, interval: 300, what, last: () => JSON.stringify(last) });
}

async function noWindow(world, shell, what) {
  let last;
  await waitFor(async () => (last = await windowsOf(world, shell)).length === 0,
    { timeout: 20000, interval: 300, what, last: () => JSON.stringify(last) });
}

async function exitOf(shell, ms = 20000) {
  return Promise.race([shell.exit, sleep(ms).then(() => null)]);
}

const shown = (w) => !w.minimized;
const box = (w) => ({ x: w.x, y: w.y, width: w.width, height: w.height });

function clickBand(world, win, x) {
  return world.wayland.click(win.x + x, win.y + BAND_MIDDLE);
}

// A shell on the sign-in page, once KWin shows its window.
async function start(world) {
  const shell = world.launch();
  await world.standIn.waitForReport((u, r) => u.hostname === DOMAIN && u.pathname === '/login' && r.kind === 'load',
    { what: 'the sign-in page', timeout: 30000 });
  const win = await shellWindow(world, shell, shown);
  return { shell, win };
}

test('kwin: the shell starts on Wayland with its main window and the service page', { timeout: 120000 }, async (t) => {
  const world = await kwinWorld(t);
  if (!world) return;
  assert.deepEqual(await world.wayland.windows(), [], 'no window before the shell starts');
  const { shell, win } = await start(world);
  assert.ok(shell.running);
  assert.equal(world.baseEnv.GDK_BACKEND, 'wayland');
  assert.equal(world.baseEnv.DISPLAY, undefined, 'no X display to fall back on');
  assert.ok(win.normal && !win.maximized, `an ordinary window: ${JSON.stringify(win)}`);
  assert.ok(win.width >= 900 && win.height >= 600, `a window of the usual size: ${JSON.stringify(box(win))}`);
  assert.ok(win.x >= 0 && win.y >= 0 && win.x + win.width <= SCREEN.width && win.y + win.height <= SCREEN.height,
    `the whole window on screen: ${JSON.stringify(box(win))}`);
  assert.equal(world.standIn.reportsWhere((u, r) => u.pathname === '/login' && r.kind === 'load').length, 1,
    'the service page loaded once');
});

test('kwin: the window controls maximize, restore, minimize and close, and a click beside them does nothing', { timeout: 180000 }, async (t) => {
  const world = await kwinWorld(t);
  if (!world) return;
  const { shell, win } = await start(world);

  await clickBand(world, win, BAND_ELSEWHERE);
  await sleep(SETTLE_MS);
  const after = await shellWindow(world, shell);
  assert.deepEqual({ ...box(after), maximized: after.maximized, minimized: after.minimized },
    { ...box(win), maximized: false, minimized: false }, 'a click in the band away from the buttons changes nothing');

  await clickBand(world, after, BUTTONS.maximize);
  const maximized = await shellWindow(world, shell, (w) => w.maximized, 'KWin to maximize the window');
  assert.deepEqual([maximized.x, maximized.y, maximized.width, maximized.height], [0, 0, SCREEN.width, SCREEN.height],
    'maximized over the whole screen');
  await clickBand(world, maximized, BUTTONS.maximize);
  const restored = await shellWindow(world, shell, (w) => !w.maximized && w.width < SCREEN.width, 'KWin to restore the window');
  assert.deepEqual([restored.width, restored.height], [win.width, win.height], 'the size it had before');

  await clickBand(world, restored, BUTTONS.minimize);
  const minimized = await shellWindow(world, shell, (w) => w.minimized, 'KWin to minimize the window');
  assert.ok(!minimized.active, 'a minimized window is not the active one');
  assert.ok(shell.running, 'the shell runs on when minimized');

  // A second launch brings the minimized window back.
  assert.equal((await exitOf(world.launch()))?.code, 0, 'the second launch hands over and exits with 0');
  const back = await shellWindow(world, shell, shown, 'the window back from minimized');

  await clickBand(world, back, BUTTONS.close);
  await noWindow(world, shell, 'the window gone from KWin after close');
  await sleep(SETTLE_MS);
  assert.ok(shell.running, 'the close button hides the window and the shell runs on');
});

test('kwin: a closed window stays hidden until a second launch reveals it, page and size kept', { timeout: 150000 }, async (t) => {
  const world = await kwinWorld(t);
  if (!world) return;
  const { shell, win } = await start(world);

  await clickBand(world, win, BUTTONS.close);
  await noWindow(world, shell, 'the window gone from KWin after close');
  await sleep(SETTLE_MS);
  assert.deepEqual(await windowsOf(world, shell), [], 'the window does not come back by itself');
  assert.ok(shell.running, 'the shell runs on');

  const second = world.launch();
  const ended = await exitOf(second);
  assert.equal(ended?.code, 0, `the second launch hands over and exits with 0 (${JSON.stringify(ended)})`);
  const back = await shellWindow(world, shell, shown, 'the window back after the second launch');
  assert.deepEqual([back.width, back.height], [win.width, win.height], 'the same window, its size kept');
  assert.ok(!(await windowsOf(world, second)).length, 'the second launch shows no window of its own');
  assert.equal(world.standIn.reportsWhere((u, r) => u.pathname === '/login' && r.kind === 'load').length, 1,
    'the page was not loaded again');
  assert.equal(world.shells.filter((s) => s.running).length, 1, 'only the first instance runs');
});

test('kwin: the shell posts a notification and a click on it reveals the closed window', { timeout: 150000 }, async (t) => {
  const world = await kwinWorld(t);
  if (!world) return;
  await world.installApp();
  // No Plasma here to draw notifications: the bus stand-in takes the notification server's place.
  const desktop = await world.startDesktopServices();
  await world.writeState({ lastUrl: `https://${DOMAIN}${COMMANDS_PATH}`, zoom: null });
  const shell = world.launch();
  const page = await world.standIn.waitForDriver((u) => u.hostname === DOMAIN && u.pathname === COMMANDS_PATH,
    { what: 'the command page' });
  const win = await shellWindow(world, shell, shown);

  const outcome = await page.invoke('desktop_notify', { title: 'Shift swap', body: 'Ana took Tuesday' });
  assert.deepEqual([outcome.ok, outcome.value], [true, null], `desktop_notify: ${JSON.stringify(outcome)}`);
  const [note] = await desktop.waitForNotifications(1);
  assert.deepEqual([note.summary, note.body], ['Shift swap', 'Ana took Tuesday']);
  assert.ok(note.actions.includes('default'), `a click does something (actions: ${note.actions})`);

  await clickBand(world, win, BUTTONS.close);
  await noWindow(world, shell, 'the window gone from KWin after close');
  await sleep(SETTLE_MS);
  assert.deepEqual(await windowsOf(world, shell), [], 'hidden until the click');

  await desktop.click(note.id);
  const back = await shellWindow(world, shell, shown, 'the window back after the click on the notification');
  assert.deepEqual([back.width, back.height], [win.width, win.height], 'the same window');
  assert.ok(shell.running);
});
