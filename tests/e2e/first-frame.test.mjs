// The first frames of the main window: it shows at once, before the launch page runs, and
// from its first frame in the launch page's colour for the scheme the desktop prefers (white,
// or #0b0d12 dark); never the other one, never a white flash in dark nor a black one in light.
// A start at login shows nothing.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { TestWorld } from '../support/world.mjs';
import { TITLES } from '../support/pages.mjs';
import { sleep } from '../support/wait.mjs';

// Points of the page area clear of the window controls and of the launch page's own
// drawing in its middle, as [x, y] from the window's corner (negative: from the far side).
const SAMPLES = [[-24, 64], [24, -24], [-24, -24], [0.5, -24], [24, 0.5]];

function samplePoints({ width, height }) {
  const at = (v, size) => (v > 0 && v < 1 ? Math.round(v * size) : v < 0 ? size + v : v);
  return SAMPLES.map(([x, y]) => [at(x, width), at(y, height)]);
}

// The colours of the sample points in a capture, as lowercase rrggbb.
async function coloursAt(world, file, points) {
  const format = points.map(([x, y]) => `%[hex:p{${x},${y}}]`).join(' ');
  const out = await world.x.exec('convert', [file, '-format', format, 'info:']);
  return out.trim().split(/\s+/).map((hex) => hex.slice(0, 6).toLowerCase());
}

// The desktop says dark through GTK's dark preference, or through a dark theme alone.
const SCHEMES = [
  { name: 'light', settings: { 'gtk-application-prefer-dark-theme': false }, colour: 'ffffff', never: '000000' },
  { name: 'dark', settings: { 'gtk-application-prefer-dark-theme': true }, colour: '0b0d12', never: 'ffffff' },
  { name: 'dark', way: 'GTK_THEME', settings: {}, env: { GTK_THEME: 'Adwaita:dark' }, colour: '0b0d12', never: 'ffffff' },
  { name: 'dark', way: 'a dark theme', settings: { 'gtk-theme-name': 'Adwaita-dark' }, colour: '0b0d12', never: 'ffffff' }
];

for (const scheme of SCHEMES) {
  const way = scheme.way ? ` (dark through ${scheme.way})` : '';
  test(`first frame: the window shows at once in the launch page's ${scheme.name} colour${way}`, { timeout: 90000 }, async (t) => {
    const world = await TestWorld.create(t);
    await world.gtkSettings(scheme.settings);
    // The launch page waits on its probe, so it stays on screen for as long as we look.
    world.standIn.probeMode = 'hang';
    const shell = world.launch([], { env: scheme.env ?? {} });
    const win = await world.mainWindow(shell, { timeout: 30000, interval: 10, what: 'the main window to be mapped' });
    const mappedAt = Date.now();
    const probedBefore = world.standIn.probes.map((p) => p.time);

    // Every frame from the first one until well after the launch page runs and draws.
    const frames = [];
    for (let n = 0; ; n++) {
      const file = path.join(world.output, `${scheme.name}-frame-${n}.png`);
      await world.x.screenshot(win.id, file);
      const takenAt = Date.now();
      frames.push({ n, takenAt, colours: await coloursAt(world, file, samplePoints(win)) });
      const probe = world.standIn.probes[0];
      if ((probe && takenAt - probe.time > 1500) || n >= 60) break;
    }

    assert.deepEqual(probedBefore, [], `the window was mapped before the launch page ran (its probe came at ${probedBefore.map((p) => p - mappedAt)} ms from the map)`);
    for (const frame of frames) {
      assert.ok(!frame.colours.includes(scheme.never), `frame ${frame.n}, ${frame.takenAt - mappedAt} ms after the map, shows #${scheme.never}: ${frame.colours}`);
      assert.deepEqual(frame.colours, SAMPLES.map(() => scheme.colour),
        `frame ${frame.n}, ${frame.takenAt - mappedAt} ms after the map, is the launch page's ${scheme.name} colour`);
    }
    assert.ok(world.standIn.probes.length > 0, 'the launch page ran while the frames were taken');

    // Once the service answers, its page takes the window as before.
    world.standIn.probeMode = 'answer';
    world.standIn.release();
    await world.waitForTitle(win.id, TITLES.login);
  });
}

test('first frame: a start at login maps no window, while its page loads', { timeout: 90000 }, async (t) => {
  const world = await TestWorld.create(t);
  const shell = world.launch(['--hidden']);
  await world.standIn.waitForReport((u) => u.pathname === '/login', { what: 'the sign-in page, loaded unseen' });
  await sleep(1000);
  const windows = await world.x.appWindows(shell.wmClass);
  assert.deepEqual(windows.filter((w) => w.mapState !== 'IsUnMapped').map((w) => `${w.title} ${w.mapState}`), [],
    'no window of the app is mapped');
  assert.ok(shell.running);
});
