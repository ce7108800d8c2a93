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
import { buildSettings } from '../support/build-settings.mjs';
import { onLines, spawnGroup, stopGroup } from '../support/processes.mjs';
import { waitFor, sleep } from '../support/wait.mjs';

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
    assert.ok(placed.width >= Math.min(960, width) - 8 && placed.height >= Math.min(640, height) - 8,
      `no smaller than the minimum allows: ${JSON.stringify(placed)}`);
  });
}

// The four buttons (close, minimize, maximize, menu) are 16 px circles centred on the line
// 26 px below the page's top, 21 px apart from 18 px in; the page under them is white. The
// picture has the window's 4 px frame around the page. The menu button's icon covers its
// centre, so it is looked at above its icon.
async function buttonsShown(world, win, name) {
  const { file } = await world.screenshot(win.id, name);
  const pixel = async (x, y) => (await world.x.exec('convert', [file, '-format', `%[pixel:p{${x},${y}}]`, 'info:'])).trim();
  const centres = await Promise.all([[22, 28], [43, 28], [64, 28], [85, 24]].map(([x, y]) => pixel(x, y)));
  const outside = await Promise.all([pixel(100, 26), pixel(44, 60)]);
  const grey = (c) => /^(s?rgb|gray)\(214,214,214\)$|^grey84$|^gray\(84/.test(c.replace(/\s/g, ''));
  assert.ok(outside.every((c) => !grey(c)), `nothing of the controls outside the band: ${outside}`);
  return { shown: centres.every(grey), hidden: centres.every((c) => !grey(c)), centres };
}

test('the window controls sit in their band and give way in full screen', { timeout: 90000 }, async (t) => {
  const world = await TestWorld.create(t);
  const { win } = await world.startOnSignIn();
  const before = await buttonsShown(world, win, 'controls shown');
  assert.ok(before.shown, `four buttons in the band: ${before.centres}`);

  await world.x.exec('wmctrl', ['-i', '-r', `0x${win.id.toString(16)}`, '-b', 'add,fullscreen']);
  await waitFor(async () => (await world.x.wmState(win.id)).includes('_NET_WM_STATE_FULLSCREEN'), { what: 'full screen' });
  await waitFor(async () => (await buttonsShown(world, win, 'controls in full screen')).hidden,
    { what: 'the controls to be hidden in full screen' });

  await world.x.exec('wmctrl', ['-i', '-r', `0x${win.id.toString(16)}`, '-b', 'remove,fullscreen']);
  await waitFor(async () => !(await world.x.wmState(win.id)).includes('_NET_WM_STATE_FULLSCREEN'), { what: 'full screen to end' });
  await waitFor(async () => (await buttonsShown(world, win, 'controls back')).shown,
    { what: 'the controls to come back after full screen' });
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
