// The window controls as the desktop lays them out (GTK's decoration layout, from settings.ini
// here), met as a screen reader meets them: named buttons on the sides and in the order the
// layout gives, and a page of the service's apps whose visible and clickable content lies
// under none of them, at the smallest, the usual and the largest zoom.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { TestWorld } from '../support/world.mjs';
import { findNodes } from '../support/accessibility.mjs';
import { buildSettings } from '../support/build-settings.mjs';
import { waitFor } from '../support/wait.mjs';

const { lumeqHost } = buildSettings();
const APP_URL = `https://${lumeqHost}/g/acme/`;

const NAMES = { close: 'Close', minimize: 'Minimize', maximize: 'Maximize', menu: 'Main Menu' };
// [layout, the buttons on the left, those on the right], each side from left to right; the
// layout that names no menu has the menu button at the right side's inner end.
const LAYOUTS = [
  ['close,minimize,maximize:', ['close', 'minimize', 'maximize'], ['menu']],
  ['appmenu:close', ['menu'], ['close']],
  [':minimize,maximize,close', [], ['menu', 'minimize', 'maximize', 'close']],
];
const ZOOMS = [0.5, 1.0, 2.0];

// What a user sees or clicks in the page, in the page area's pixels.
const PAGE_CONTENT = `(() => {
  const zoom = ${'${zoom}'};
  const rects = [];
  for (const element of document.querySelectorAll('a, button, input, select, textarea, img, svg, h1, h2, h3, p, span, strong, [role]')) {
    const r = element.getBoundingClientRect();
    const style = getComputedStyle(element);
    if (r.width <= 0 || r.height <= 0 || style.visibility === 'hidden') continue;
    rects.push({ what: element.outerHTML.slice(0, 60), x: r.left * zoom, y: r.top * zoom, width: r.width * zoom, height: r.height * zoom });
  }
  return JSON.stringify({ width: innerWidth * zoom, rects });
})()`;

const overlaps = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

// The shell's window buttons on the bus, each with its place in the window.
async function windowButtons(world, shell, count) {
  let last = null;
  return waitFor(async () => {
    const app = (await world.accessibilityTree()).applications.find((a) => a.pid === shell.pid);
    const buttons = app ? findNodes(app, (n) => Object.values(NAMES).includes(n.name) && /button/.test(n.role) && n.box) : [];
    last = buttons.map((b) => [b.name, b.box]);
    // A menu button shows as its toggle button and the button around it; one of each name.
    const byName = new Map(buttons.map((b) => [b.name, b]));
    return byName.size === count && [...byName.values()].every((b) => b.box[2] > 0) ? [...byName.values()] : null;
  }, { timeout: 30000, what: `the ${count} window buttons on the accessibility bus`, last: () => JSON.stringify(last) });
}

async function checkLayout(t, options, { layout, left, right, zoom }) {
  const world = await TestWorld.create(t, { accessibility: true, inspector: true, ...options });
  await world.decorationLayout(layout);
  await world.writeState({ lastUrl: APP_URL, zoom });
  const shell = world.launch();
  const buttons = await windowButtons(world, shell, left.length + right.length);
  const page = await world.inspect((u) => u === APP_URL, { what: 'the app page' });
  // Fitted in the first frame after the page's changes; a few frames give it time.
  await page.evaluate('new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))');
  const content = JSON.parse(await page.evaluate(PAGE_CONTENT.replace('${zoom}', String(zoom))));

  const middle = content.width / 2;
  const side = (onLeft) => buttons.filter((b) => (b.box[0] + b.box[2] / 2 < middle) === onLeft)
    .sort((a, b) => a.box[0] - b.box[0]).map((b) => b.name);
  assert.deepEqual(side(true), left.map((name) => NAMES[name]), 'the buttons on the left, in order');
  assert.deepEqual(side(false), right.map((name) => NAMES[name]), 'the buttons on the right, in order');

  const boxes = buttons.map((b) => ({ name: b.name, x: b.box[0], y: b.box[1], width: b.box[2], height: b.box[3] }));
  const under = content.rects.flatMap((r) => boxes.filter((b) => overlaps(r, b)).map((b) => `${r.what} at ${JSON.stringify(r)} under ${JSON.stringify(b)}`));
  assert.deepEqual(under, [], 'nothing of the page under a control');
  assert.ok(content.rects.length > 5, `the page's content was found: ${content.rects.length} elements`);
}

// The display servers: X11 and GNOME's compositor, headless.
const SERVERS = [
  ['x11', {}],
  ['mutter', { wayland: { compositor: 'mutter', width: 1920, height: 1080 } }],
];

for (const [server, options] of SERVERS) {
  for (const [layout, left, right] of LAYOUTS) {
    for (const zoom of ZOOMS) {
      test(`${server}: with ${layout} at zoom ${zoom} the controls stand as laid out and the page keeps clear of them`, { timeout: 90000 }, async (t) => {
        await checkLayout(t, options, { layout, left, right, zoom });
      });
    }
  }
}

