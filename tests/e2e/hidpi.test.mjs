// The shell on an X11 screen at twice the pixel density (GDK_SCALE=2), against the same
// screen's logical size at scale 1: the window controls drawn sharp at device pixels and in
// their band, the page keeping the band clear as it does at scale 1, the window's sizes in
// logical pixels, a window that fits the work area, and the remembered geometry in logical
// pixels whatever the scale of the run that wrote or reads it.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { TestWorld } from '../support/world.mjs';
import { TITLES } from '../support/pages.mjs';
import { BRIDGE_PATH, BRIDGE_TITLE } from '../support/stand-in.mjs';
import { BAND, LEFT_LAYOUT, controlsFaults, readControls } from '../support/window-controls.mjs';
import { sleep, waitFor } from '../support/wait.mjs';

// The logical screen every run has.
const LOGICAL = { width: 1366, height: 768 };
const screenAt = (scale) => ({ width: LOGICAL.width * scale, height: LOGICAL.height * scale });
const atScale = (scale) => ({ env: { GDK_SCALE: String(scale) } });

async function run(page, script) {
  const outcome = await page.run(script);
  if (!outcome.ok) throw new Error(`the page failed: ${outcome.error}`);
  return outcome.value;
}

// The bounding box of the pixels of one colour in a picture, in device pixels.
async function colourBox(world, file, [r, g, b]) {
  const out = await world.x.exec('convert', [file, '-fill', 'black', '+opaque', `rgb(${r},${g},${b})`, '-fill', 'white', '-opaque', `rgb(${r},${g},${b})`, '-format', '%@', 'info:']);
  const m = /^(\d+)x(\d+)\+(\d+)\+(\d+)$/.exec(out.trim());
  return m ? { width: Number(m[1]), height: Number(m[2]), x: Number(m[3]), y: Number(m[4]) } : null;
}

// What the user sees of the bridge page's top bar and the controls over it, at one scale.
async function bandAt(t, scale) {
  const world = await TestWorld.create(t, { screen: screenAt(scale) });
  await world.decorationLayout(LEFT_LAYOUT);
  const url = `https://${world.settings.lumeqHost}${BRIDGE_PATH}`;
  await world.writeState({ lastUrl: url, zoom: null });
  const shell = world.launch([], atScale(scale));
  const win = await world.mainWindow(shell);
  const page = await world.standIn.waitForDriver((u) => u.href === url, { what: 'the bridge page' });
  await world.waitForTitle(win.id, BRIDGE_TITLE);
  // The logo: a circle of radius 14 in a 32 px box, drawn in #3a7.
  const logo = await run(page, `
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    const { left, top, width, height } = document.getElementById('logo').getBoundingClientRect();
    return { left, top, width, height };`);
  // The page's second report, a second after its load, has what the bridge did.
  const report = await waitFor(() => world.standIn.reportsWhere((u, r) => u.href === url && r.seq >= 2).at(-1), {
    what: "the bridge page's second report"
  });
  const { file } = await world.screenshot(win.id, `bridge page at scale ${scale}`);
  const logoPixels = await colourBox(world, file, [0x33, 0xaa, 0x77]);
  assert.ok(logoPixels, `the logo is in the picture at scale ${scale}`);
  // Where the page's corner is in the picture, from where the page says its logo's centre is
  // (the pixels of its fill lie evenly around it).
  const centre = (start, size, at) => start + (size - 1) / 2 + 0.5 - at * scale;
  const origin = {
    x: centre(logoPixels.x, logoPixels.width, logo.left + 16),
    y: centre(logoPixels.y, logoPixels.height, logo.top + 16)
  };
  return { logo, logoPixels, report, origin, controls: await readControls(file, { scale }) };
}

test('at scale 2 the controls are drawn sharp in their band and the page keeps the band clear as at scale 1', { timeout: 180000 }, async (t) => {
  const seen = {};
  for (const scale of [1, 2]) {
    await t.test(`the band at scale ${scale}`, async (st) => {
      const at = await bandAt(st, scale);
      seen[scale] = at;
      assert.equal(at.report.devicePixelRatio, scale, `the page is drawn at scale ${scale}`);
      assert.deepEqual(controlsFaults(at.controls, { scale, origin: at.origin }), [],
        `the controls at scale ${scale}, page corner at ${JSON.stringify(at.origin)}: ${JSON.stringify(at.controls)}`);
      assert.ok(at.logo.left >= BAND.right || at.logo.top >= BAND.bottom, `the logo is clear of the band: ${JSON.stringify(at.logo)}`);
      assert.ok(Math.abs(at.logoPixels.width - 28 * scale) <= 2 && Math.abs(at.logoPixels.height - 28 * scale) <= 2, `the logo is drawn ${28 * scale} px wide: ${JSON.stringify(at.logoPixels)}`);
    });
  }
  assert.ok(seen[1] && seen[2], 'the band read at both scales');
  const [one, two] = [seen[1], seen[2]];
  assert.deepEqual(two.report.props, one.report.props, 'the band the page keeps clear, in CSS pixels, as at scale 1');
  assert.deepEqual(two.report.viewport, one.report.viewport, 'the page has the logical size it has at scale 1');
  assert.deepEqual(two.logo, one.logo, 'the page lays its top bar out as at scale 1');
});

// The window's size in device pixels, once it stops changing.
async function sizeOf(world, id) {
  const { width, height } = await world.settledGeometry(id);
  return { width, height };
}

test('at scale 2 the window has the default and smallest size of scale 1 in logical pixels and fits the screen', { timeout: 180000 }, async (t) => {
  const sizes = {};
  for (const scale of [1, 2]) {
    await t.test(`the sizes at scale ${scale}`, async (st) => {
      const screen = screenAt(scale);
      const world = await TestWorld.create(st, { screen });
      const shell = world.launch([], atScale(scale));
      const win = await world.mainWindow(shell);
      await world.waitForTitle(win.id, TITLES.login);
      const placed = await world.settledGeometry(win.id);
      assert.ok(placed.x >= 0 && placed.y >= 0 && placed.x + placed.width <= screen.width && placed.y + placed.height <= screen.height,
        `the whole window on the ${screen.width}x${screen.height} screen at scale ${scale}: ${JSON.stringify(placed)}`);
      // Asked for far less than the smallest size, the window keeps its smallest.
      await world.x.resize(win.id, 300 * scale, 200 * scale);
      await sleep(500);
      sizes[scale] = { placed: { width: placed.width, height: placed.height }, smallest: await sizeOf(world, win.id) };
    });
  }
  assert.ok(sizes[1] && sizes[2], 'the sizes measured at both scales');
  const double = ({ width, height }) => ({ width: width * 2, height: height * 2 });
  assert.deepEqual(sizes[2].placed, double(sizes[1].placed), `the first size, twice that of scale 1: ${JSON.stringify(sizes)}`);
  assert.deepEqual(sizes[2].smallest, double(sizes[1].smallest), `the smallest size, twice that of scale 1: ${JSON.stringify(sizes)}`);
});

async function savedGeometry(world) {
  return JSON.parse(await readFile(world.windowStatePath(), 'utf8')).main;
}

async function quit(shell) {
  process.kill(shell.child.pid, 'SIGTERM');
  const exit = await Promise.race([shell.exit, sleep(10000).then(() => null)]);
  assert.equal(exit?.code, 0, `the shell quits cleanly (got ${JSON.stringify(exit)})`);
}

test('the remembered geometry is in logical pixels: written at scale 2, read at scale 1 and back', { timeout: 180000 }, async (t) => {
  // One screen for both scales: 2732x1536 device pixels, 1366x768 logical ones at scale 2.
  const world = await TestWorld.create(t, { screen: screenAt(2) });
  // Above the smallest size at either scale.
  const logical = { width: 1100, height: 700, x: 120, y: 60 };
  const device = (scale) => Object.fromEntries(Object.entries(logical).map(([k, v]) => [k, v * scale]));
  const showsAt = async (win, scale, what) => waitFor(async () => {
    const i = await world.x.info(win.id);
    return ['width', 'height', 'x', 'y'].every((k) => i[k] === device(scale)[k]) ? i : null;
  }, { what, last: () => world.x.info(win.id) });

  let shell = world.launch([], atScale(2));
  let win = await world.mainWindow(shell);
  await world.waitForTitle(win.id, TITLES.login);
  await world.x.resize(win.id, logical.width * 2, logical.height * 2);
  await world.x.exec('xdotool', ['windowmove', String(win.id), String(logical.x * 2), String(logical.y * 2)]);
  await showsAt(win, 2, 'the window placed at scale 2');
  await sleep(500);
  await quit(shell);
  assert.deepEqual(await savedGeometry(world), { ...logical, maximized: false }, 'written at scale 2, in logical pixels');

  for (const scale of [1, 2]) {
    shell = world.launch([], atScale(scale));
    win = await world.mainWindow(shell);
    await world.waitForTitle(win.id, TITLES.login);
    await showsAt(win, scale, `the window back in its logical place at scale ${scale}`);
    await sleep(500);
    await quit(shell);
    assert.deepEqual(await savedGeometry(world), { ...logical, maximized: false }, `rewritten unchanged at scale ${scale}`);
  }
});
