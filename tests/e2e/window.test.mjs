// The main window is never lost or misplaced: it fits small screens, its controls stay in their
// band and give way in full screen, its geometry survives a kill and a maximize, a deep link at
// launch wins over the remembered location, and a launch without a display still hands over.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { TestWorld } from '../support/world.mjs';
import { TITLES } from '../support/pages.mjs';
import { findNodes } from '../support/accessibility.mjs';
import { buildSettings } from '../support/build-settings.mjs';
import { onLines, spawnGroup, stopGroup } from '../support/processes.mjs';
import { waitFor, sleep } from '../support/wait.mjs';

const { minWidth, minHeight } = buildSettings().mainWindow;

const settings = buildSettings();


async function savedGeometry(world) {
  try {
    return JSON.parse(await readFile(world.windowStatePath(), 'utf8')).main;
  } catch {
    return null;
  }
}

async function exitOf(shell, ms = 10000) {
  return Promise.race([shell.exit, sleep(ms).then(() => null)]);
}

for (const [width, height] of [[1366, 768], [1024, 600]]) {
  test(`first placement keeps the whole window on a ${width}x${height} screen`, { timeout: 90000 }, async (t) => {
    const world = await TestWorld.create(t, { screen: { width, height } });
    const { win } = await world.startOnSignIn();
    await sleep(500);
    const placed = await world.x.info(win.id);
    await world.screenshot(win.id, `first placement ${width}x${height}`);
    assert.ok(placed.x >= 0 && placed.y >= 0, `top-left corner on screen: ${JSON.stringify(placed)}`);
    assert.ok(placed.x + placed.width <= width && placed.y + placed.height <= height,
      `whole window on screen: ${JSON.stringify(placed)}`);
    assert.ok(placed.width >= Math.min(minWidth, width) - 8 && placed.height >= Math.min(minHeight, height) - 8,
      `no smaller than the minimum allows: ${JSON.stringify(placed)}`);
  });
}

// The window's buttons as a screen reader finds them, with whether each is on screen: GTK gives a
// hidden widget's node no "visible" state. The desktop's default layout here has all four.
const BUTTON_NAMES = ['Close', 'Minimize', 'Maximize', 'Main Menu'];
async function buttonsShown(world, shell, win, name) {
  await world.screenshot(win.id, name);
  const app = (await world.accessibilityTree()).applications.find((a) => a.pid === shell.pid);
  const nodes = app ? findNodes(app, (n) => BUTTON_NAMES.includes(n.name) && /button/.test(n.role)) : [];
  const showing = (label) => nodes.some((n) => n.name === label && n.states.includes('visible') && n.box && n.box[2] > 0);
  const band = (n) => n.box && n.box[1] >= 0 && n.box[1] + n.box[3] <= 46;
  const shown = BUTTON_NAMES.every(showing) && nodes.filter((n) => n.states.includes('visible')).every(band);
  return { shown, hidden: !BUTTON_NAMES.some(showing), centres: nodes.map((n) => [n.name, n.box, n.states]) };
}

// Super+Left and Super+Right give the window half the screen's width; on a 1280 x 720 screen
// with a panel that is 640 x 688 at most, which the window takes.
test('the window tiles to half of a 1280x720 screen with a panel', { timeout: 90000 }, async (t) => {
  const world = await TestWorld.create(t, { screen: { width: 1280, height: 720 } });
  const { win } = await world.startOnSignIn();
  await world.x.exec('wmctrl', ['-i', '-r', `0x${win.id.toString(16)}`, '-e', '0,0,32,640,688']);
  const tiled = await waitFor(async () => {
    const info = await world.x.info(win.id);
    return info.width <= 640 && info.height <= 688 ? info : null;
  }, { what: 'the window at half the screen', last: () => world.x.info(win.id) });
  await world.screenshot(win.id, 'tiled to the left half');
  assert.ok(tiled.width >= 600, `the window takes the half it is given: ${JSON.stringify(tiled)}`);
});

test('the window controls sit in their band and give way in full screen', { timeout: 90000 }, async (t) => {
  const world = await TestWorld.create(t, { accessibility: true });
  const { shell, win } = await world.startOnSignIn();
  const before = await waitFor(async () => {
    const seen = await buttonsShown(world, shell, win, 'controls shown');
    return seen.shown ? seen : null;
  }, { what: 'the four buttons in the band', last: async () => JSON.stringify((await buttonsShown(world, shell, win, 'controls')).centres) });
  assert.ok(before.shown, `four buttons in the band: ${JSON.stringify(before.centres)}`);

  await world.x.exec('wmctrl', ['-i', '-r', `0x${win.id.toString(16)}`, '-b', 'add,fullscreen']);
  await waitFor(async () => (await world.x.wmState(win.id)).includes('_NET_WM_STATE_FULLSCREEN'), { what: 'full screen' });
  await waitFor(async () => (await buttonsShown(world, shell, win, 'controls in full screen')).hidden,
    { what: 'the controls to be hidden in full screen', last: async () => JSON.stringify((await buttonsShown(world, shell, win, 'controls')).centres) });

  await world.x.exec('wmctrl', ['-i', '-r', `0x${win.id.toString(16)}`, '-b', 'remove,fullscreen']);
  await waitFor(async () => !(await world.x.wmState(win.id)).includes('_NET_WM_STATE_FULLSCREEN'), { what: 'full screen to end' });
  await waitFor(async () => (await buttonsShown(world, shell, win, 'controls back')).shown,
    { what: 'the controls to come back after full screen' });
});

// In full screen, as in a GNOME app: the controls come back while the pointer rests at the top
// edge and go once it leaves them, and F10 brings them back with the menus open.
test('in full screen the controls come back at the top edge, and F10 opens the menus', { timeout: 90000 }, async (t) => {
  const world = await TestWorld.create(t, { accessibility: true });
  const { shell, win } = await world.startOnSignIn();
  const shown = async (name) => (await buttonsShown(world, shell, win, name));
  await waitFor(async () => (await shown('controls')).shown, { what: 'the controls' });
  await world.x.exec('wmctrl', ['-i', '-r', `0x${win.id.toString(16)}`, '-b', 'add,fullscreen']);
  await waitFor(async () => (await shown('controls in full screen')).hidden, { what: 'the controls to be hidden in full screen' });
  const info = await world.x.info(win.id);
  const pointer = (x, y) => world.x.exec('xdotool', ['mousemove', '--sync', String(info.x + x), String(info.y + y)]);

  await pointer(600, 300);
  await pointer(600, 0);
  await waitFor(async () => (await shown('pointer at the top edge')).shown, { what: 'the controls back at the top edge' });
  await pointer(600, 300);
  await waitFor(async () => (await shown('pointer back in the page')).hidden, { what: 'the controls gone again' });

  await world.x.exec('xdotool', ['key', 'F10']);
  const menus = async () => {
    const app = (await world.accessibilityTree()).applications.find((a) => a.pid === shell.pid);
    return findNodes(app ?? {}, (n) => n.role === 'menu' && n.name === 'Main Menu').length > 0;
  };
  await waitFor(menus, { what: 'the menus open on F10 in full screen' });
  assert.ok((await shown('menus in full screen')).shown, 'the controls show with the menus');
  await world.x.exec('xdotool', ['key', 'Escape']);
  await waitFor(async () => (await shown('menus closed')).hidden, { what: 'the controls gone with the menus' });
});

test('geometry survives kill -TERM right after a resize', { timeout: 90000 }, async (t) => {
  const world = await TestWorld.create(t);
  const { shell, win } = await world.startOnSignIn();
  await world.x.resize(win.id, 1111, 711);
  await world.x.exec('xdotool', ['windowmove', String(win.id), '123', '77']);
  await waitFor(async () => {
    const i = await world.x.info(win.id);
    return i.width === 1111 && i.height === 711 && i.x === 123 && i.y === 77;
  }, { what: 'the window at 123,77 sized 1111x711', last: () => world.x.info(win.id) });
  process.kill(shell.child.pid, 'SIGTERM');
  const exit = await exitOf(shell);
  assert.ok(exit, 'SIGTERM ends the process');
  assert.equal(exit.code, 0, `SIGTERM quits cleanly (got ${JSON.stringify(exit)})`);
  assert.deepEqual(await savedGeometry(world), { width: 1111, height: 711, maximized: false, x: 123, y: 77 });
});

test('a maximized window keeps the place it returns to', { timeout: 90000 }, async (t) => {
  const world = await TestWorld.create(t);
  const { shell, win } = await world.startOnSignIn();
  await world.x.resize(win.id, 1001, 701);
  await world.x.exec('xdotool', ['windowmove', String(win.id), '211', '101']);
  await waitFor(async () => {
    const i = await world.x.info(win.id);
    return i.x === 211 && i.y === 101 && i.width === 1001;
  }, { what: 'the window at 211,101', last: () => world.x.info(win.id) });
  await sleep(1500);
  await world.x.maximize(win.id);
  await waitFor(async () => (await world.x.wmState(win.id)).includes('_NET_WM_STATE_MAXIMIZED_VERT'), { what: 'maximized' });
  await waitFor(async () => (await savedGeometry(world))?.maximized === true,
    { timeout: 5000, what: 'the maximized state to be written once it settles', last: () => savedGeometry(world) });
  assert.deepEqual(await savedGeometry(world), { width: 1001, height: 701, maximized: true, x: 211, y: 101 });
  process.kill(shell.child.pid, 'SIGTERM');
  await exitOf(shell);
});

test('a cold start with a tallowmere: link and a remembered location lands on the link', { timeout: 60000 }, async (t) => {
  const world = await TestWorld.create(t);
  const domain = world.settings.serviceDomain;
  await world.writeState({ lastUrl: `https://${domain}/schedules`, zoom: null });
  const shell = world.launch([`${world.settings.deepLinkScheme}://schedules/42`]);
  const win = await world.mainWindow(shell);
  await world.standIn.waitForReport((u) => u.pathname === '/schedules/42', { what: "the link's page" });
  await world.waitForTitle(win.id, TITLES.schedule('42'));
  const remembered = world.standIn.reportsWhere((u) => u.pathname === '/schedules');
  assert.equal(remembered.length, 0, 'the remembered location is not opened');
});

test('a launch without a display hands over to the running shell', { timeout: 60000 }, async (t) => {
  const world = await TestWorld.create(t);
  const { shell, win } = await world.startOnSignIn();
  await world.x.close(win.id);
  await waitFor(async () => !(await world.x.info(win.id)).viewable, { what: 'the window to hide' });

  const second = world.launch([], { env: { DISPLAY: '', WAYLAND_DISPLAY: '' } });
  const result = await exitOf(second);
  const log = await readFile(second.logFile, 'utf8').catch(() => '');
  assert.ok(result, 'the second launch exits by itself');
  assert.equal(result.code, 0, `the second launch exits with 0 (log: ${log})`);
  await world.mainWindow(shell, { what: 'the running shell to show its window again' });
  assert.ok(shell.running);
});

// The X server's word on a window's mapping, as xev sees its structure events.
function watchMapping(world, t, id) {
  const events = [];
  const xev = spawnGroup('xev', ['-id', String(id), '-event', 'structure'], { env: world.x.env, stdio: ['ignore', 'pipe', 'ignore'] });
  onLines(xev.stdout, (line) => {
    const m = /^(UnmapNotify|MapNotify) event/.exec(line);
    if (m) events.push(m[1]);
  });
  t.after(() => stopGroup(xev));
  return events;
}

test('Ctrl+1 from the help window brings the main window forward where it is, without unmapping it', { timeout: 90000 }, async (t) => {
  const world = await TestWorld.create(t);
  world.standIn.setServicePage(settings.serviceDomain, '/support', '<!doctype html><title>Support</title><h1>Support</h1>');
  const { shell, win } = await world.startOnCommands(settings.serviceDomain);
  const mapping = watchMapping(world, t, win.id);
  const placed = await world.settledGeometry(win.id);

  // The Help item, as the desktop's own menus would choose it: the help window takes the focus.
  await promisify(execFile)('gdbus', ['call', '--session', '--dest', settings.appId, '--object-path',
    `/${settings.appId.replaceAll('.', '/')}`, '--method', 'org.gtk.Actions.Activate', 'help', '[]', '{}'],
  { env: world.baseEnv, timeout: 10000 });
  const help = await waitFor(async () => (await world.x.appWindows(shell.wmClass)).find((w) => w.id !== win.id && w.viewable),
    { what: 'the help window' });
  await waitFor(async () => (await world.x.activeWindow()) === help.id, { what: 'the help window to be the active one' });

  await world.x.key(help.id, 'ctrl+1');
  await world.standIn.waitForReport((u) => u.hostname === settings.serviceDomain && u.pathname === '/post-login',
    { what: 'the home section in the main window' });
  await waitFor(async () => (await world.x.activeWindow()) === win.id, { what: 'the main window to be the active one' });
  await sleep(500);
  assert.deepEqual(mapping, [], 'the main window stayed mapped');
  const now = await world.x.info(win.id);
  assert.deepEqual([now.x, now.y], [placed.x, placed.y], 'in the place it had');

  // The watch does see an unmap: closing the window hides it.
  await world.x.close(win.id);
  await waitFor(() => mapping.includes('UnmapNotify'), { what: 'the close to unmap the window', last: () => mapping });
});
