// The shell on Wayland, on Weston's desktop shell (headless, its 32 px panel at the top): the
// main window fits the screen at first start and with a remembered size too big for it, a place
// remembered on X11 is not used here and still kept, the launch page leads to the service,
// links and notifications reach the running app, and at scale 2 the window fits in logical
// pixels with its controls drawn at the screen's scale.  Where the window is comes from the
// compositor's own scene graph, never from the shell.  Weston has no input injection: what
// needs a click or a key is declared skipped below.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFile, writeFile, mkdir } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';
import { TestWorld } from '../support/world.mjs';
import { COMMANDS_PATH } from '../support/pages.mjs';
import { buildSettings } from '../support/build-settings.mjs';
import { waitFor, sleep } from '../support/wait.mjs';

const run = promisify(execFile);
const settings = buildSettings();
const DOMAIN = settings.serviceDomain;
const SCHEME = settings.deepLinkScheme;
const NO_INPUT = 'Weston has no input injection: this needs a click or a key (covered on X11 and on the compositor with input)';

function westonWorld(t, { width = 1366, height = 768, scale = 1 } = {}, options = {}) {
  return TestWorld.create(t, { wayland: { compositor: 'weston', width, height, scale }, ...options });
}

// The shell's top-level window in the compositor's scene graph, once `accept` holds for it.
async function shellWindow(world, shell, { accept = () => true, what = 'the main window in the scene graph' } = {}) {
  return waitFor(
    async () => {
      if (!shell.running) throw new Error(`the shell exited (${JSON.stringify(await shell.exit)}); log: ${shell.logFile}`);
      const mine = (await world.wayland.windows()).filter((w) => w.pid === shell.pid);
      return mine.length === 1 && accept(mine[0]) ? mine[0] : null;
    },
    { timeout: 30000, what, last: () => world.wayland.windows() }
  );
}

async function savedGeometry(world) {
  return JSON.parse(await readFile(world.windowStatePath(), 'utf8')).main;
}

async function writeGeometry(world, main) {
  await mkdir(path.dirname(world.windowStatePath()), { recursive: true });
  await writeFile(world.windowStatePath(), JSON.stringify({ main }, null, 2));
}

// The window itself (its shadow aside) inside the output and below the panel.
async function assertOnScreen(world, win, label) {
  const { output, panel } = await world.wayland.screen();
  const box = win.window;
  const top = panel ? panel.y + panel.height : output.y;
  const where = `${label}: window ${JSON.stringify(box)}, output ${JSON.stringify(output)}, panel ${JSON.stringify(panel)}`;
  assert.ok(box.x >= output.x && box.y >= top, `top-left corner on screen, below the panel: ${where}`);
  assert.ok(box.x + box.width <= output.x + output.width && box.y + box.height <= output.y + output.height,
    `whole window on screen: ${where}`);
}

// The app's own actions over the session bus, as a desktop's launcher or a script would run them.
async function activateAction(world, name) {
  await run('gdbus', ['call', '--session', '--dest', settings.appId, '--object-path', `/${settings.appId.replaceAll('.', '/')}`,
    '--method', 'org.gtk.Actions.Activate', name, '[]', '{}'], { env: world.baseEnv, timeout: 10000 });
}

function signInShown(world) {
  return world.standIn.waitForReport((u, r) => u.hostname === DOMAIN && u.pathname === '/login' && r.kind === 'load',
    { what: 'the sign-in page', timeout: 30000 });
}

for (const [width, height] of [[1366, 768], [1024, 600]]) {
  test(`weston ${width}x${height}: the first start keeps the whole window on screen, and the launch page leads to the service`, { timeout: 120000 }, async (t) => {
    const world = await westonWorld(t, { width, height });
    const shell = world.launch();
    await signInShown(world);
    assert.ok(world.standIn.probes.length >= 1, 'the launch page asked whether the service is reachable');
    const win = await shellWindow(world, shell);
    await world.wayland.screenshot(path.join(world.output, `first-start-${width}x${height}.png`));
    await assertOnScreen(world, win, 'first start');
  });
}

async function quitAndReadGeometry(world, shell) {
  // Quit through the app's own action over the bus, as its Quit item does: the geometry is
  // written then.
  await activateAction(world, 'quit');
  const exit = await Promise.race([shell.exit, sleep(15000).then(() => null)]);
  assert.ok(exit, 'the shell quit');
  return savedGeometry(world);
}

test('weston: a remembered size too big for the screen is shrunk, and the size kept then fits', { timeout: 120000 }, async (t) => {
  const world = await westonWorld(t);
  await writeGeometry(world, { width: 2400, height: 1300, maximized: false });
  const shell = world.launch();
  await signInShown(world);
  const win = await shellWindow(world, shell);
  await world.wayland.screenshot(path.join(world.output, 'remembered-oversize.png'));
  await assertOnScreen(world, win, 'remembered 2400x1300');
  const saved = await quitAndReadGeometry(world, shell);
  assert.ok(saved.width <= 1366 && saved.height <= 768 - 32, `the size written is one that fits: ${JSON.stringify(saved)}`);
});

test('weston: a place remembered on X11 is not lost by a run on Wayland', { timeout: 120000 }, async (t) => {
  const world = await westonWorld(t);
  await writeGeometry(world, { width: 1000, height: 600, maximized: false, x: 40, y: 30 });
  const shell = world.launch();
  await signInShown(world);
  await shellWindow(world, shell);
  const saved = await quitAndReadGeometry(world, shell);
  assert.deepEqual(saved, { width: 1000, height: 600, maximized: false, x: 40, y: 30 }, 'the file after the run');
});

test('weston: a link opened by a second launch reaches the running app, whose window loads its section', { timeout: 120000 }, async (t) => {
  const world = await westonWorld(t);
  const shell = world.launch();
  await signInShown(world);
  await shellWindow(world, shell);

  const second = world.launch([`${SCHEME}://schedules/4`]);
  const ended = await Promise.race([second.exit, sleep(20000).then(() => null)]);
  assert.deepEqual(ended && ended.code, 0, `the second launch hands the link over and ends: ${JSON.stringify(ended)}`);
  await world.standIn.waitForReport((u, r) => u.hostname === DOMAIN && u.pathname === '/schedules/4' && r.kind === 'load',
    { what: 'the linked page in the running app', timeout: 30000 });
  await shellWindow(world, shell, { what: 'still one main window' });
  assert.ok(shell.running, 'the first shell still runs');
});

test('weston: a notification and the badge reach the desktop', { timeout: 120000 }, async (t) => {
  const world = await westonWorld(t);
  await world.installApp();
  // Debian's dunst 1.9 draws on Wayland only through the layer-shell protocol, which Weston
  // does not offer; the bus stand-ins take its place.
  const desktop = await world.startDesktopServices();
  await world.writeState({ lastUrl: `https://${DOMAIN}${COMMANDS_PATH}`, zoom: null });
  const shell = world.launch();
  const page = await world.standIn.waitForDriver((u) => u.hostname === DOMAIN && u.pathname === COMMANDS_PATH,
    { what: 'the command page' });
  await shellWindow(world, shell);
  for (const [cmd, args] of [['desktop_notify', { title: 'Shift swap', body: 'Ana took Tuesday' }], ['desktop_set_badge', { count: 3 }]]) {
    const outcome = await page.invoke(cmd, args);
    assert.deepEqual([outcome.ok, outcome.value], [true, null], `${cmd}: ${JSON.stringify(outcome)}`);
  }
  const [shown] = await desktop.waitForNotifications(1);
  assert.equal(shown.summary, 'Shift swap');
  assert.equal(shown.body, 'Ana took Tuesday');
  const [update] = await desktop.waitForUpdates(1);
  assert.deepEqual([update.properties.count, update.properties['count-visible']], [3, true],
    `the badge: ${JSON.stringify(update.properties)}`);
});

test('weston: a second plain launch keeps the one main window and its page', { timeout: 120000 }, async (t) => {
  const world = await westonWorld(t);
  const shell = world.launch();
  await signInShown(world);
  const before = await shellWindow(world, shell);
  const loads = world.standIn.reportsWhere((u, r) => u.pathname === '/login' && r.kind === 'load').length;

  const second = world.launch();
  const ended = await Promise.race([second.exit, sleep(20000).then(() => null)]);
  assert.deepEqual(ended && ended.code, 0, `the second launch ends: ${JSON.stringify(ended)}`);
  await sleep(2000);
  const after = await shellWindow(world, shell, { what: 'one main window' });
  // The window was shown and not minimized, so the reveal presents it where it is: not
  // unmapped, which would have Weston place it anew.
  assert.deepEqual(after.window, before.window, 'the same window, its size and place kept');
  assert.equal(world.standIn.reportsWhere((u, r) => u.pathname === '/login' && r.kind === 'load').length, loads,
    'the page was not loaded again');
});

// The colours of a straight run of device pixels of a picture, from (x, y) `count` steps of
// (dx, dy), as [r, g, b] each.
async function pixelRun(file, x, y, dx, dy, count) {
  const [left, top] = [Math.min(x, x + dx * (count - 1)), Math.min(y, y + dy * (count - 1))];
  const size = dx ? `${count}x1` : `1x${count}`;
  const { stdout } = await run('convert', [file, '-crop', `${size}+${left}+${top}`, '+repage', '-alpha', 'off', '-depth', '8', 'txt:-']);
  const colours = [...stdout.matchAll(/^(\d+),(\d+): \((\d+),(\d+),(\d+)/gm)].map((m) => m.slice(3, 6).map(Number));
  return dx < 0 || dy < 0 ? colours.reverse() : colours;
}

// The window itself in logical pixels, as the picture shows it. Its opaque region can be
// smaller: GTK leaves the rounded top corners out (GTK 4.18 by cutting off the rows they
// take, at the window's full width), so from the region's edge at the middle of each side the
// window's colour is followed outwards to where the window ends.
async function windowFrame(file, win, scale) {
  const region = win.window;
  const middle = { x: (region.x + Math.floor(region.width / 2)) * scale, y: (region.y + Math.floor(region.height / 2)) * scale };
  const near = (a, b) => a.every((c, i) => Math.abs(c - b[i]) <= 8);
  const outwards = async (x, y, dx, dy) => {
    const reach = 24 * scale; // further than any corner's radius
    const colours = await pixelRun(file, x, y, dx, dy, Math.min(reach, dx ? x + 1 : y + 1));
    const same = colours.findIndex((c) => !near(c, colours[0]));
    return Math.round(((same === -1 ? colours.length : same) - 1) / scale);
  };
  const up = await outwards(middle.x, region.y * scale, 0, -1);
  const left = await outwards(region.x * scale, middle.y, -1, 0);
  return { x: region.x - left, y: region.y - up, width: region.width + left, height: region.height + up };
}

// The round buttons are 24 px discs (logical) in the band at the page's top-left, 30 px apart
// from 20 px in, where the layout set here puts them: at scale 2 each is 48 device pixels across,
// in its place (the picture is kept: scale-2.png). A disc is looked at beside its icon, against
// the band's top above it and the gap beside it.
test('weston at scale 2: the window fits in logical pixels and the controls are drawn at twice their size, in place', { timeout: 120000 }, async (t) => {
  const world = await westonWorld(t, { width: 1366, height: 768, scale: 2 });
  await world.decorationLayout('close,minimize,maximize:');
  const shell = world.launch();
  await signInShown(world);
  const win = await shellWindow(world, shell);
  const file = path.join(world.output, 'scale-2.png');
  await sleep(1000);
  await world.wayland.screenshot(file);
  const { output, scale } = await world.wayland.screen();
  assert.equal(scale, 2);
  assert.deepEqual([output.width, output.height], [1366, 768], 'the desktop in logical pixels');
  const frame = await windowFrame(file, win, scale);
  await assertOnScreen(world, { ...win, window: frame }, 'scale 2');
  const pixel = async (x, y) => (await pixelRun(file, (frame.x + x) * 2, (frame.y + y) * 2, 1, 0, 1))[0].join(',');
  for (const [i, cx] of [20, 50, 80].entries()) {
    const [disc, above, gap, edge] = await Promise.all([pixel(cx, 16), pixel(cx, 4), pixel(cx + 15, 26), pixel(cx + 11.5, 26)]);
    assert.notEqual(disc, above, `button ${i + 1} drawn at ${cx},26 (logical)`);
    assert.equal(gap, above, `button ${i + 1} no wider than 24 logical px`);
    assert.notEqual(edge, above, `button ${i + 1} reaches 12 logical px out: ${edge}`);
  }
});

test('weston: closing the window hides it and a launch brings it back', { skip: NO_INPUT }, () => {});
test('weston: the window controls minimize, maximize and close on a click', { skip: NO_INPUT }, () => {});
test('weston: the menus open on F10 and from the menu button', { skip: NO_INPUT }, () => {});
test('weston: a page drags the window', { skip: NO_INPUT }, () => {});
