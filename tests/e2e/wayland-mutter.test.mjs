// The shell on GNOME's compositor, mutter, headless, with a user's keys and pointer given
// through mutter's remote-desktop interface: the window controls drawn and working, hidden in
// full screen, the window dragged through the compositor, the menus on F10, the keys, a
// second launch bringing back the hidden window, a reveal that does not unmap the window, and
// the window at fractional scales.
//
// Mutter without GNOME Shell tells nothing of its windows, so a window's place and state are
// read from the screen (`shownArea`: what differs from the empty desktop): hidden when nothing
// does, maximized or in full screen when it covers the screen.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { readFile } from 'node:fs/promises';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { TestWorld } from '../support/world.mjs';
import { COMMANDS_PATH, commandsPage } from '../support/pages.mjs';
import { buildSettings } from '../support/build-settings.mjs';
import { sleep, waitFor } from '../support/wait.mjs';

const DOMAIN = buildSettings().serviceDomain;
const SCREEN = { width: 1920, height: 1080 };
const SETTLE_MS = 1500;
const run = promisify(execFile);

// The tests here press the buttons where this layout puts them: all four at the top left.
// GNOME's button layout names the menu "appmenu" (GTK drops its "menu" there, the window
// manager's own menu).
const LAYOUT = 'close,minimize,maximize,appmenu:';

async function mutterWorld(t) {
  const world = await TestWorld.create(t, { wayland: { compositor: 'mutter', ...SCREEN } });
  await world.decorationLayout(LAYOUT);
  return world;
}

async function exitOf(shell, ms = 10000) {
  return Promise.race([shell.exit, sleep(ms).then(() => null)]);
}

const same = (a, b) => (a === null && b === null) || (a && b && ['x', 'y', 'width', 'height'].every((k) => a[k] === b[k]));

// What the screen shows of the shell once it is the same in two looks 300 ms apart; `accept`
// says what it must be (e.g. a window, or nothing).
async function settledArea(world, accept = (area) => area !== null, what = 'the window on screen') {
  let last;
  return waitFor(async () => {
    const now = await world.wayland.shownArea();
    const settled = last !== undefined && same(now, last) && accept(now);
    last = now;
    return settled ? { area: now } : null;
  }, { interval: 300, timeout: 20000, what, last: () => JSON.stringify(last) }).then((r) => r.area);
}

const hidden = (world, what) => settledArea(world, (area) => area === null, what);
const coversScreen = (area) => area !== null && area.x === 0 && area.y === 0 && area.width === SCREEN.width && area.height === SCREEN.height;

// A shell started on the sign-in page (or on the command page when `commands`), once its
// window is on screen. `env`: more of the shell's environment.
async function start(world, { commands = false, env = {} } = {}) {
  if (commands) {
    world.standIn.setServicePage(DOMAIN, COMMANDS_PATH, commandsPage());
    await world.writeState({ lastUrl: `https://${DOMAIN}${COMMANDS_PATH}`, zoom: null });
  }
  const shell = world.launch([], { env });
  const page = commands
    ? await world.standIn.waitForDriver((u) => u.hostname === DOMAIN && u.pathname === COMMANDS_PATH, { what: 'the command page' })
    : await world.standIn.waitForReport((u) => u.pathname === '/login', { what: 'the sign-in page' });
  const area = await settledArea(world);
  assert.ok(shell.running, 'the shell runs');
  return { shell, page, area };
}

// The four round buttons (close, minimize, maximize, menu) in the band: 24 px discs centred
// 26 px below the page's top, 30 px apart from 20 px in, a shade of the theme's foreground over
// the page. Each is looked at 10 px above its centre, beside its icon, against the band's top
// above it. Gives whether all four are drawn, or none.
async function controlsIn(world, area, name) {
  const file = path.join(world.output, `${name.replace(/\W+/g, '-')}.png`);
  await world.wayland.screenshot(file);
  const at = (x, y) => world.wayland.pixel(file, area.x + x, area.y + y);
  const looks = await Promise.all(Object.values(BUTTONS).map(async (x) => [await at(x, BAND_MIDDLE - 10), await at(x, 4)]));
  const drawn = looks.map(([disc, above]) => disc.replace(/\s/g, '') !== above.replace(/\s/g, ''));
  return { shown: drawn.every(Boolean), none: drawn.every((d) => !d), centres: JSON.stringify(looks) };
}

const BUTTONS = { close: 20, minimize: 50, maximize: 80, menu: 110 };
const BAND_MIDDLE = 26;
function clickButton(world, area, name) {
  return world.wayland.click(area.x + BUTTONS[name], area.y + BAND_MIDDLE);
}

const TOP_MENUS = ['Tallowmere', 'File', 'Edit', 'View', 'Go', 'Window', 'Help'];

// What a key or click put on the screen: the box that differs from the picture before.
async function newOnScreen(world, before, name, what) {
  const file = path.join(world.output, `${name}.png`);
  let last;
  const box = await waitFor(async () => {
    await sleep(300); // drawn a moment after it is mapped
    await world.wayland.screenshot(file);
    const now = await world.wayland.shownArea(file, { against: before });
    const settled = now && last && same(now, last);
    last = now;
    return settled ? now : null;
  }, { timeout: 10000, what, last: () => JSON.stringify(last) });
  return { file, box };
}

// The rows of a menu that hold text, as [top, bottom] on the screen, from the labels' part of
// each row.
async function textRows(world, file, box) {
  const strip = `${Math.round(box.width * 0.4)}x${box.height}+${box.x + Math.round(box.width * 0.2)}+${box.y}`;
  const { stdout: out } = await run('convert', [file, '-crop', strip, '+repage', '-colorspace', 'gray', '-threshold', '55%',
    '-negate', '-scale', `1x${box.height}!`, '-depth', '16', 'txt:-']);
  const rows = [];
  for (const m of out.matchAll(/^0,(\d+): \((\d+)/gm)) {
    if (Number(m[2]) === 0) continue;
    const y = box.y + Number(m[1]);
    const last = rows.at(-1);
    if (last && y - last[1] <= 3) last[1] = y;
    else rows.push([y, y]);
  }
  return rows;
}

async function clickRow(world, box, row) {
  await world.wayland.click(box.x + Math.round(box.width / 2), Math.round((row[0] + row[1]) / 2));
}

// F10 in the window (`area` on screen), then a menu chosen with the pointer: the menu's box
// and its rows of text, with a picture of each in the test's output. The menu button in the
// band, drawn pressed while the menus are open, is not one of the rows.
async function openMenu(world, area, name) {
  const before = path.join(world.output, `before-${name}.png`);
  await world.wayland.screenshot(before);
  await world.wayland.key('F10');
  const menus = await newOnScreen(world, before, 'menu-open', 'the menus to open on F10');
  const belowBand = (rows) => rows.filter(([top]) => top > area.y + BAND_MIDDLE + 10);
  const rows = belowBand(await textRows(world, menus.file, menus.box));
  assert.equal(rows.length, TOP_MENUS.length, `one row per menu (${TOP_MENUS.join(', ')}): ${JSON.stringify(rows)} in ${JSON.stringify(menus.box)}`);
  await clickRow(world, menus.box, rows[TOP_MENUS.indexOf(name)]);
  const menu = await newOnScreen(world, menus.file, `menu-${name}-open`, `the ${name} menu to open`);
  return { ...menu, rows: belowBand(await textRows(world, menu.file, menu.box)) };
}

test('mutter: the shell starts and draws its window controls in their band', { timeout: 90000 }, async (t) => {
  const world = await mutterWorld(t);
  const { shell, area } = await start(world);
  assert.ok(shell.running);
  assert.ok(area.width >= 900 && area.height >= 600, `a window of the usual size: ${JSON.stringify(area)}`);
  assert.ok(area.x >= 0 && area.y >= 0 && area.x + area.width <= SCREEN.width && area.y + area.height <= SCREEN.height,
    `the whole window on screen: ${JSON.stringify(area)}`);
  const controls = await controlsIn(world, area, 'controls on mutter');
  assert.ok(controls.shown, `four buttons in the band: ${controls.centres}`);
});

test('mutter: maximize toggles, minimize and close hide the window, and a second launch brings it back', { timeout: 150000 }, async (t) => {
  const world = await mutterWorld(t);
  const { shell, area } = await start(world);

  await clickButton(world, area, 'maximize');
  const maximized = await settledArea(world, coversScreen, 'the window to cover the screen');
  assert.ok((await controlsIn(world, maximized, 'controls maximized')).shown, 'the controls stay when maximized');
  await clickButton(world, maximized, 'maximize');
  const restored = await settledArea(world, (a) => a !== null && !coversScreen(a), 'the window back to its size');
  assert.deepEqual([restored.width, restored.height], [area.width, area.height], 'the size it had before');

  for (const button of ['minimize', 'close']) {
    const now = await settledArea(world);
    await clickButton(world, now, button);
    await hidden(world, `the window gone from the screen after ${button}`);
    await sleep(SETTLE_MS);
    assert.ok(shell.running, `the shell keeps running after ${button}`);

    const second = world.launch();
    const result = await exitOf(second);
    assert.equal(result?.code, 0, `the second launch hands over and exits with 0 (${JSON.stringify(result)})`);
    const back = await settledArea(world, (a) => a !== null, `the window back after ${button}`);
    assert.deepEqual([back.width, back.height], [restored.width, restored.height], `the same window after ${button}`);
  }
  const loads = world.standIn.reportsWhere((u, r) => u.pathname === '/login' && r.kind === 'load');
  assert.equal(loads.length, 1, 'bringing the window back does not reload its page');
  assert.equal(world.shells.filter((s) => s.running).length, 1, 'only the first instance runs');
});

test('mutter: full screen from the menu hides the controls, and F11 brings them back', { timeout: 120000 }, async (t) => {
  const world = await mutterWorld(t);
  const { area } = await start(world);

  // Full Screen is the last of the View menu's items.
  const view = await openMenu(world, area, 'View');
  assert.equal(view.rows.length, 5, `Reload, the three zoom items and Full Screen: ${JSON.stringify(view.rows)}`);
  await clickRow(world, view.box, view.rows.at(-1));
  const full = await settledArea(world, coversScreen, 'full screen');
  await waitFor(async () => (await controlsIn(world, full, 'controls in full screen')).none,
    { what: 'the controls to be hidden in full screen' });

  await world.wayland.key('F11');
  const back = await settledArea(world, (a) => a !== null && !coversScreen(a), 'full screen to end');
  assert.deepEqual(back, area, 'the window where it was');
  assert.ok((await controlsIn(world, back, 'controls after full screen')).shown, 'the controls come back');
});

test('mutter: the window follows the pointer when a page starts a drag', { timeout: 90000 }, async (t) => {
  const world = await mutterWorld(t);
  const { page, area } = await start(world, { commands: true });
  const from = { x: area.x + 400, y: area.y + 300 };
  const outcome = await world.wayland.drag(from, { x: from.x + 140, y: from.y + 90 }, {
    during: () => page.invoke('window_start_drag', {})
  });
  assert.deepEqual({ ok: outcome.ok, value: outcome.value, error: outcome.error }, { ok: true, value: null, error: undefined });
  const moved = await settledArea(world);
  assert.deepEqual({ x: moved.x - area.x, y: moved.y - area.y }, { x: 140, y: 90 }, `the window moved with the pointer: ${JSON.stringify(moved)}`);
});

test('mutter: a press in the band of the sign-in page drags the window through the compositor', { timeout: 90000 }, async (t) => {
  const world = await mutterWorld(t);
  const { area } = await start(world);
  // Away from the buttons, level with them: the bridge asks the shell for the move itself.
  const from = { x: area.x + 400, y: area.y + BAND_MIDDLE };
  await world.wayland.drag(from, { x: from.x + 140, y: from.y + 90 });
  const moved = await settledArea(world);
  assert.deepEqual({ x: moved.x - area.x, y: moved.y - area.y }, { x: 140, y: 90 }, `the window moved with the pointer: ${JSON.stringify(moved)}`);
});

test('mutter: F10 opens the menus and the Help item chosen with the pointer opens the help window', { timeout: 120000 }, async (t) => {
  const world = await mutterWorld(t);
  world.standIn.setServicePage(DOMAIN, '/support', '<!doctype html><title>Support</title><h1>Support</h1>');
  const { area } = await start(world);

  const help = await openMenu(world, area, 'Help');
  assert.equal(help.rows.length, 1, `the Help menu holds one item: ${JSON.stringify(help.rows)} in ${JSON.stringify(help.box)}`);
  await clickRow(world, help.box, help.rows[0]);
  await waitFor(() => world.standIn.requests.some((r) => r.host === DOMAIN && r.path === '/support'),
    { what: 'the help window to load the support page' });
});

test('mutter: Ctrl+1 jumps to a section, Ctrl+plus zooms, Ctrl+W hides and Ctrl+Q quits', { timeout: 150000 }, async (t) => {
  const world = await mutterWorld(t);
  const { shell, page } = await start(world, { commands: true });

  // A zoomed page lays out in fewer CSS pixels.
  const layoutWidth = async () => (await page.run('return innerWidth;')).value;
  const before = await layoutWidth();
  await world.wayland.key('ctrl+plus');
  await waitFor(async () => (await layoutWidth()) < before, { what: 'the page to zoom in', last: layoutWidth });
  await waitFor(async () => (await world.readState())?.zoom > 1, { timeout: 5000, what: 'the zoom to be kept', last: () => world.readState() });

  const landing = (u) => u.hostname === DOMAIN && u.pathname === '/post-login';
  await world.wayland.key('ctrl+1');
  await world.standIn.waitForReport(landing, { what: 'the home section' });

  await settledArea(world);
  await world.wayland.key('ctrl+w');
  await hidden(world, 'the window gone after Ctrl+W');
  await sleep(SETTLE_MS);
  assert.ok(shell.running, 'Ctrl+W hides the window and the shell runs on');

  const second = world.launch();
  assert.equal((await exitOf(second))?.code, 0, 'the second launch hands over');
  await settledArea(world);
  await world.wayland.key('ctrl+q');
  const exit = await exitOf(shell);
  assert.equal(exit?.code, 0, `Ctrl+Q ends the process cleanly (${JSON.stringify(exit)})`);
});

// How often the shell has unmapped a window so far: its Wayland messages (WAYLAND_DEBUG=client
// in its log) destroy the window's xdg_toplevel on every unmap.
async function unmapsIn(shell) {
  return [...(await readFile(shell.logFile, 'utf8')).matchAll(/-> xdg_toplevel[@#]\d+\.destroy\(\)/g)].length;
}

test('mutter: Ctrl+1 from the help window brings the main window forward without unmapping it', { timeout: 150000 }, async (t) => {
  const world = await mutterWorld(t);
  world.standIn.setServicePage(DOMAIN, '/support', '<!doctype html><title>Support</title><h1>Support</h1>');
  const { shell, page, area } = await start(world, { commands: true, env: { WAYLAND_DEBUG: 'client' } });
  const focused = async () => (await page.run('return document.hasFocus();')).value;
  assert.equal(await focused(), true, 'the main window is the active one at first');

  const help = await openMenu(world, area, 'Help');
  await clickRow(world, help.box, help.rows[0]);
  await waitFor(() => world.standIn.requests.some((r) => r.host === DOMAIN && r.path === '/support'),
    { what: 'the help window to load the support page' });
  await waitFor(async () => (await focused()) === false, { what: 'the help window to take the focus', last: focused });
  const before = await unmapsIn(shell);

  const landing = (u) => u.hostname === DOMAIN && u.pathname === '/post-login';
  await world.wayland.key('ctrl+1');
  await world.standIn.waitForReport(landing, { what: 'the home section in the main window' });
  await sleep(SETTLE_MS);
  assert.equal(await unmapsIn(shell), before, 'the main window was presented, not unmapped and mapped again');

  // The count does see an unmap: Ctrl+W, which reaches the main window now, hides it.
  await world.wayland.key('ctrl+w');
  await waitFor(async () => (await unmapsIn(shell)) === before + 1, { what: 'the hide to show as one unmap', last: () => unmapsIn(shell) });
});

// Super+Left and Super+Right, mutter's own tiling keys, give the window half of a 1280 x 720
// screen, which its smallest size allows.
test('mutter: the window tiles to half of a 1280x720 screen', { timeout: 120000 }, async (t) => {
  const world = await TestWorld.create(t, { wayland: { compositor: 'mutter', width: 1280, height: 720 } });
  await world.decorationLayout(LAYOUT);
  await start(world);
  const half = (x) => (area) => area !== null && area.x === x && area.width === 640 && area.y === 0 && area.height === 720;
  await world.wayland.key('super+Left');
  await settledArea(world, half(0), 'the window on the left half');
  await world.wayland.key('super+Right');
  await settledArea(world, half(640), 'the window on the right half');
});

// The colours of one row of device pixels of a picture, from x over `count` pixels, as "r,g,b".
async function pixelRow(file, x, y, count) {
  const { stdout } = await run('convert', [file, '-crop', `${count}x1+${x}+${y}`, '+repage', '-alpha', 'off', '-depth', '8', 'txt:-']);
  return [...stdout.matchAll(/^\d+,\d+: \((\d+),(\d+),(\d+)/gm)].map((m) => m.slice(1, 4).join(','));
}

// Fractional scaling as GNOME's display settings give it: mutter draws each window at the
// monitor's scale (scale-monitor-framebuffer), the screen and the pointer are in device pixels,
// and the window and its page are laid out in logical ones. The four buttons are discs 24
// logical pixels across, centred where they are at scale 1 (times the scale); drawn at the
// screen's scale, not scaled down from a larger one, a disc's edge blurs over no more than two
// device pixels. Each edge is read on the band's middle line, between the gap beside the disc
// and its icon.
for (const scale of [1.25, 1.5]) {
  test(`mutter at scale ${scale}: the window on screen, its controls sharp and in place, the band in logical pixels`, { timeout: 120000 }, async (t) => {
    let world;
    try {
      world = await TestWorld.create(t, { wayland: { compositor: 'mutter', ...SCREEN, scale } });
    } catch (error) {
      if (!error.offered) throw error;
      t.skip(error.message);
      return;
    }
    await world.decorationLayout(LAYOUT);
    const { shell, page, area } = await start(world, { commands: true, env: { WAYLAND_DEBUG: 'client' } });
    assert.ok(area.x >= 0 && area.y >= 0 && area.x + area.width <= SCREEN.width && area.y + area.height <= SCREEN.height,
      `the whole window on screen: ${JSON.stringify(area)}`);

    // The page is laid out in logical pixels, and the bridge keeps it clear of the same band.
    const seen = (await page.run(`const root = getComputedStyle(document.documentElement);
      return { width: innerWidth, bottom: root.getPropertyValue('--tm-tl-bottom').trim(), right: root.getPropertyValue('--tm-tl-right').trim() };`)).value;
    assert.deepEqual({ bottom: seen.bottom, right: seen.right }, { bottom: '46.00px', right: '130.00px' }, `the band as the page sees it: ${JSON.stringify(seen)}`);
    assert.ok(Math.abs(seen.width * scale - area.width) <= 2 * scale,
      `the page ${seen.width} logical pixels wide in a window ${area.width} device pixels wide`);

    // Without the fractional-scale protocol (mutter 44 and later offer it) a client draws at
    // the next whole scale and the compositor scales the picture down, so nothing is sharp.
    const globals = await readFile(shell.logFile, 'utf8');
    if (!/wl_registry[@#]\d+\.global\(\d+, "wp_fractional_scale_manager_v1"/.test(globals)) {
      t.diagnostic('the controls\' sharpness is not checked: this mutter offers no wp_fractional_scale_manager_v1');
      return;
    }
    const file = path.join(world.output, `scale-${scale}.png`);
    await sleep(SETTLE_MS);
    await world.wayland.screenshot(file);
    const at = (logical) => Math.round(logical * scale);
    // Where, from the gap's side, a row of pixels turns from the gap's colour to the disc's:
    // [the last pixel of the gap's colour, the first of the disc's], as indices of the row.
    const edge = (row) => {
      const [gap, disc] = [row[0], row[row.length - 1]];
      assert.notEqual(disc, gap, `a disc drawn over the band: ${row.join(' ')}`);
      return [row.lastIndexOf(gap), row.indexOf(disc)];
    };
    for (const [name, cx] of Object.entries(BUTTONS)) {
      const [x, y] = [area.x + at(cx), area.y + at(BAND_MIDDLE)];
      // From 3 logical pixels outside the disc to 2 inside it, on each side.
      const left = await pixelRow(file, x - at(15), y, at(5));
      const right = (await pixelRow(file, x + at(10), y, at(5))).reverse();
      const shown = `${left.join(' ')} | ${right.join(' ')}`;
      const [leftGap, leftDisc] = edge(left);
      const [rightGap, rightDisc] = edge(right);
      assert.ok(leftDisc - leftGap - 1 <= 2 && rightDisc - rightGap - 1 <= 2, `the ${name} button's edges sharp: ${shown}`);
      // Device pixels from the disc's first to its last (blended ones included), from the
      // first pixel of the left row to the last of the right one.
      const across = at(15) + at(10) + at(5) - (leftGap + 1) - (rightGap + 1);
      assert.ok(Math.abs(across - 24 * scale) <= 2, `the ${name} button ${24 * scale} device pixels across, not ${across}: ${shown}`);
      assert.ok(Math.abs(leftGap + 1 - (at(15) - at(12))) <= 2, `the ${name} button in place: ${shown}`);
    }
  });
}
