// Files dragged from a file manager onto the page: an upload area of the page (an element with
// drop handlers) gets them with their names and contents, as in a browser; a drop anywhere else
// opens nothing and leaves the page where it is. The file manager is a small GTK 4 program
// (tests/support/drag-source.py) that offers a real file, and the drag is the real pointer's,
// through XDND from one X11 client to the other.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { TestWorld } from '../support/world.mjs';
import { TITLES } from '../support/pages.mjs';
import { buildSettings } from '../support/build-settings.mjs';
import { onLines, spawnGroup, stopGroup } from '../support/processes.mjs';
import { sleep, waitFor } from '../support/wait.mjs';

const settings = buildSettings();
const LUMEQ = settings.lumeqHost;
const DRAG_SOURCE = fileURLToPath(new URL('../support/drag-source.py', import.meta.url));
// Long enough for a navigation or a handler that was going to start to have started.
const SETTLE_MS = 2000;

function startOnCommands(world) {
  return world.startOnCommands(LUMEQ);
}

// The file manager's window, left of the shell's, offering the file.
async function startDragSource(t, world, file) {
  const child = spawnGroup('/usr/bin/python3', [DRAG_SOURCE, file], { env: world.baseEnv, stdio: ['ignore', 'pipe', 'pipe'] });
  t.after(() => stopGroup(child));
  const source = { events: [], stderr: '' };
  child.stderr.on('data', (d) => (source.stderr += d));
  onLines(child.stdout, (line) => source.events.push(JSON.parse(line).event));
  await waitFor(() => source.events.includes('ready'), { what: 'the drag source window', last: () => source.stderr });
  const win = await waitFor(async () => (await world.x.appWindow('tm-drag-source')) ?? null, { what: 'the drag source on screen' });
  await world.x.exec('xdotool', ['windowmove', '--sync', String(win.id), '20', '300']);
  source.box = await world.x.info(win.id);
  return source;
}

// Press on the source, move with the button held in small steps (as a hand does: toolkits
// start a drag past a threshold and follow the pointer), release over the point.
async function drag(world, source, to) {
  const from = [source.box.x + Math.round(source.box.width / 2), source.box.y + Math.round(source.box.height / 2)];
  const move = (x, y) => world.x.exec('xdotool', ['mousemove', '--sync', String(Math.round(x)), String(Math.round(y))]);
  await move(...from);
  await sleep(200);
  await world.x.exec('xdotool', ['mousedown', '1']);
  for (let i = 1; i <= 5; i++) {
    await move(from[0] + i * 4, from[1] + i * 4);
    await sleep(50);
  }
  const steps = 20;
  for (let i = 1; i <= steps; i++) {
    await move(from[0] + ((to[0] - from[0]) * i) / steps, from[1] + ((to[1] - from[1]) * i) / steps);
    await sleep(50);
  }
  await sleep(300);
  await move(to[0] + 1, to[1] + 1);
  await sleep(300);
  await world.x.exec('xdotool', ['mouseup', '1']);
}

// The upload area the page sets up: it records what each drop brought (the data's types, the
// files with their names and contents) and every drag event it sees. Gives its box.
async function addUploadArea(page) {
  const { value } = await page.run(`
    const area = Object.assign(document.createElement('div'), { id: 'upload', textContent: 'Drop files here' });
    Object.assign(area.style, { position: 'fixed', left: '100px', top: '200px', width: '400px', height: '300px', background: '#dde' });
    window.__dropped = [];
    window.__seen = [];
    for (const type of ['dragenter', 'dragover', 'dragleave', 'drop']) {
      document.addEventListener(type, (event) => { if (window.__seen.at(-1) !== type) window.__seen.push(type + ' ' + event.target.id); }, true);
    }
    area.addEventListener('dragover', (event) => event.preventDefault());
    area.addEventListener('drop', async (event) => {
      event.preventDefault();
      const dt = event.dataTransfer;
      window.__dropInfo = { types: [...dt.types], files: dt.files.length, items: [...dt.items].map((i) => i.kind + ' ' + i.type) };
      for (const f of dt.files) {
        try { window.__dropped.push({ name: f.name, text: await f.text() }); } catch (e) { window.__dropInfo.error = String(e); }
      }
    });
    document.body.append(area);
    const r = area.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };`);
  return value;
}

async function dropWorld(t) {
  const world = await TestWorld.create(t);
  const handlers = await world.installUrlHandlers();
  const { win, page } = await startOnCommands(world);
  const dir = path.join(world.root, 'files');
  await mkdir(dir, { recursive: true });
  const file = path.join(dir, 'rota week 12.csv');
  await writeFile(file, 'name,day\nAna,Tue\n');
  const source = await startDragSource(t, world, file);
  const area = await addUploadArea(page);
  const shellBox = await world.x.info(win.id);
  return { world, handlers, page, source, area, shellBox };
}

// The engine itself gives the page the file's address, withheld, and no File: the shell hands
// the page the files it read from the drag (pages/file_drops, the bridge's drop).
test('a file dragged from the file manager reaches the page\'s upload area with its name and contents', { timeout: 150000 }, async (t) => {
  const { page, source, area, shellBox, world } = await dropWorld(t);
  await drag(world, source, [shellBox.x + area.left + area.width / 2, shellBox.y + area.top + area.height / 2]);
  await waitFor(async () => (await page.run('return window.__dropInfo ?? null;')).value, {
    what: 'the drop to reach the upload area',
    last: async () => JSON.stringify({ source, seen: (await page.run('return window.__seen;')).value })
  });
  const { value: dropped } = await page.run('return { dropped: window.__dropped, info: window.__dropInfo };');
  assert.deepEqual(dropped.dropped, [{ name: 'rota week 12.csv', text: 'name,day\nAna,Tue\n' }], JSON.stringify(dropped.info));
});

test('a file dropped outside an upload area opens nothing and leaves the page where it is', { timeout: 150000 }, async (t) => {
  const { world, handlers, page, source, shellBox } = await dropWorld(t);
  const before = world.standIn.reports.length;
  const href = (await page.run('return location.href;')).value;
  await drag(world, source, [shellBox.x + 900, shellBox.y + 600]);
  await waitFor(() => source.events.includes('drag-end'), { what: 'the drag to end' });
  await sleep(SETTLE_MS);
  assert.ok((await page.run('return window.__seen.some((e) => e.startsWith("dragover"));')).value, 'the drag went over the page');
  assert.equal(page.gone, false, 'the page is still there');
  assert.equal((await page.run('return location.href;')).value, href, 'the window did not navigate');
  assert.equal((await page.run('return window.__dropInfo ?? null;')).value, null, 'the upload area got nothing');
  assert.deepEqual(world.standIn.reports.slice(before).filter((r) => r.kind === 'load'), [], 'no page loaded');
  assert.deepEqual(await handlers.opened(), [], 'nothing was handed to another app');
  const titles = (await world.x.appWindows(path.basename(world.binary))).filter((w) => w.viewable).map((w) => w.title);
  assert.deepEqual(titles, [TITLES.commands], 'no other window opened');
});
