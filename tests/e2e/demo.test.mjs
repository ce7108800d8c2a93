// The demo (scripts/demo.mjs, which `scripts/run.sh --demo` starts once it has installed and
// built) on the test desktop: the shell shows the demo's first page in its main window, and
// ending it, from the app's menu as a user does or with Ctrl+C in the terminal, leaves nothing
// running and the user's own folders as they were. And the README's pictures script still
// makes its pictures.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir, mkdtemp, readFile, readdir, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { APP_ID, Shell, TestWorld } from '../support/world.mjs';
import { DEMO_TITLES } from '../support/demo-pages.mjs';
import { differingBox } from '../support/pictures.mjs';
import { chooseFromAppMenu, clickRow, newPopover, textRows, viewableIds } from '../support/popover-menus.mjs';
import { spawnGroup, stopGroup } from '../support/processes.mjs';
import { waitFor } from '../support/wait.mjs';

const run = promisify(execFile);
const REPO = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const DEMO = path.join(REPO, 'scripts', 'demo.mjs');

// Every file under `dir` with a digest of its content, as { relative path: digest }.
async function snapshot(dir) {
  const files = {};
  for (const entry of await readdir(dir, { recursive: true, withFileTypes: true })) {
    if (!entry.isFile()) continue;
    const file = path.join(entry.parentPath ?? entry.path, entry.name);
    files[path.relative(dir, file)] = createHash('sha256').update(await readFile(file)).digest('hex');
  }
  return files;
}

// The user's own Tallowmere folders, filled as a user's would be: a marker in each, the state
// file (which would start the shell on a page of the user's), the cache and an autostart entry.
async function fillUserFolders(world) {
  const { home, data, config, cache, state } = world.dirs;
  for (const dir of [home, data, config, cache, state]) await writeFile(path.join(dir, 'marker'), `${dir}\n`);
  await world.writeState({ lastUrl: `https://${world.settings.serviceDomain}/schedules/mine`, zoom: 1.25 });
  await mkdir(path.join(cache, APP_ID), { recursive: true });
  await writeFile(path.join(cache, APP_ID, 'marker'), 'cache\n');
  await mkdir(path.join(config, 'autostart'), { recursive: true });
  await writeFile(path.join(config, 'autostart', 'marker'), 'autostart\n');
}

const userFolders = (world) => ['home', 'data', 'config', 'cache', 'state'].map((k) => world.dirs[k]);

// The processes started with this world's HOME, but for the world's own bus: the demo and all
// it started (the shell, the engine's processes, a bus of its own) carry it.
async function processesOf(world) {
  const found = [];
  const needle = `HOME=${world.dirs.home}\0`;
  for (const pid of await readdir('/proc')) {
    if (!/^\d+$/.test(pid) || Number(pid) === world.bus.child.pid) continue;
    const environ = await readFile(`/proc/${pid}/environ`, 'utf8').catch(() => '');
    if (!environ.includes(needle)) continue;
    const cmdline = (await readFile(`/proc/${pid}/cmdline`, 'utf8').catch(() => '')).split('\0').join(' ').trim();
    found.push(`${pid} ${cmdline}`);
  }
  return found;
}

// The demo as the user starts it, on this world's desktop, bus and folders.
function startDemo(world) {
  const logFile = path.join(world.output, 'demo.log');
  const child = spawnGroup(process.execPath, [DEMO, world.binary], { env: world.baseEnv, stdio: ['ignore', 'pipe', 'pipe'] });
  let said = '';
  for (const stream of [child.stdout, child.stderr]) stream.on('data', (d) => (said += d));
  world.helpers.push(async () => {
    await stopGroup(child);
    await writeFile(logFile, said);
  });
  const demo = new Shell(child, logFile, 'tallowmere');
  demo.said = () => said;
  return demo;
}

const ENDINGS = [
  { name: 'Quit in the app menu', end: (world, win) => chooseFromAppMenu(world, win, 'Quit'), code: 0 },
  { name: 'Ctrl+C in the terminal', end: (world, win, demo) => demo.child.kill('SIGINT'), code: 130 },
  // Killed outright, the shell leaves its engine's processes without their parent.
  { name: 'a crash of the shell', end: (world, win, demo, shellPid) => process.kill(shellPid, 'SIGKILL'), code: 1 }
];

for (const ending of ENDINGS) {
  test(`the demo shows its sign-in page; ${ending.name} ends it with nothing left running and the user's folders untouched`, { timeout: 120000 }, async (t) => {
    const world = await TestWorld.create(t, { standIn: false });
    await fillUserFolders(world);
    const before = await Promise.all(userFolders(world).map(snapshot));

    const demo = startDemo(world);
    const win = await world.mainWindow(demo, { timeout: 30000 });
    await world.waitForTitle(win.id, DEMO_TITLES.signIn);
    await world.screenshot(win.id, 'demo-sign-in');
    const folder = /The demo's folder \([^)]*\): (\S+)/.exec(demo.said())?.[1];
    assert.ok(folder && existsSync(folder), `the demo names its folder: ${demo.said()}`);
    const running = await processesOf(world);
    for (const program of [DEMO, world.binary, 'WebKitWebProcess', 'WebKitNetworkProcess']) {
      assert.ok(running.some((p) => p.includes(program)), `${program} is among the demo's processes: ${running.join('\n')}`);
    }

    await ending.end(world, win, demo, Number(running.find((p) => p.split(' ')[1] === world.binary).split(' ')[0]));
    const { code } = await Promise.race([demo.exit, new Promise((_, reject) => setTimeout(() => reject(new Error(`the demo still runs: ${demo.said()}`)), 20000))]);
    assert.equal(code, ending.code, `the demo's exit status; it said: ${demo.said()}`);
    assert.deepEqual(await processesOf(world), [], 'nothing of the demo runs any more');
    assert.equal(existsSync(folder), false, `the demo's folder ${folder} is removed`);
    assert.deepEqual(await Promise.all(userFolders(world).map(snapshot)), before, "the user's folders are as they were");
  });
}

// The menus' order, and Help's place among them.
const TOP_MENUS = ['Tallowmere', 'File', 'Edit', 'View', 'Go', 'Window', 'Help'];

test("the demo has its own Settings and Help pages, and About shows the app's logo", { timeout: 120000 }, async (t) => {
  const world = await TestWorld.create(t, { standIn: false });
  const demo = startDemo(world);
  const win = await world.mainWindow(demo, { timeout: 30000 });
  await world.waitForTitle(win.id, DEMO_TITLES.signIn);

  await world.x.key(win.id, 'ctrl+comma');
  await world.waitForTitle(win.id, DEMO_TITLES.settings);

  const known = await viewableIds(world);
  await world.x.key(win.id, 'F10');
  const menu = await newPopover(world, known, 'the menus to open on F10');
  const rows = await textRows(world, menu, 'menus-popover');
  known.add(menu.id);
  await clickRow(world, menu, rows[TOP_MENUS.indexOf('Help')]);
  const helpMenu = await newPopover(world, known, 'the Help menu to open');
  await clickRow(world, helpMenu, (await textRows(world, helpMenu, 'help-menu-popover'))[0]);
  const help = await waitFor(async () => (await world.x.appWindows('tallowmere')).find((w) => w.id !== win.id && w.viewable), {
    what: 'the help window'
  });
  await world.waitForTitle(help.id, DEMO_TITLES.help);

  const folder = /The demo's folder \([^)]*\): (\S+)/.exec(demo.said())?.[1];
  const icon = path.join(folder, 'data', 'icons', 'hicolor', '128x128', 'apps', `${APP_ID}.png`);
  assert.ok(existsSync(icon), `the app's icon is in the demo's icon theme, for About's logo: ${icon}`);
  await chooseFromAppMenu(world, win, 'About');
  const about = await waitFor(async () => (await world.x.appWindows('tallowmere')).find((w) => ![win.id, help.id].includes(w.id) && w.viewable), {
    what: 'the About window'
  });
  const { file: shot } = await world.screenshot(about.id, 'demo-about');
  // The logo as the icon draws it: the About window holds a patch of the icon's own teal.
  const teal = (await run('convert', [icon, '-format', '%[pixel:p{26,100}]', 'info:'])).stdout.trim();
  const { stdout: matching } = await run('convert', [shot, '-fuzz', '6%', '-fill', 'black', '+opaque', teal,
    '-fill', 'white', '-opaque', teal, '-format', '%[fx:round(mean*w*h)]', 'info:']);
  assert.ok(Number(matching) > 1000, `About shows the logo: ${matching} pixels of the icon's ${teal} in ${shot}`);
  demo.child.kill('SIGINT');
  await demo.exit;
});

test('a demo started while a Tallowmere runs shows its own window apart, on a bus of its own, and leaves that one running', { timeout: 120000 }, async (t) => {
  const world = await TestWorld.create(t, { standIn: false });
  const first = world.launch();
  const own = await world.mainWindow(first);

  const demo = startDemo(world);
  const win = await waitFor(async () => (await world.x.appWindows('tallowmere')).find((w) => w.id !== own.id && w.viewable), {
    timeout: 30000,
    what: "the demo's own main window",
    last: () => demo.said()
  });
  await world.waitForTitle(win.id, DEMO_TITLES.signIn);
  assert.match(demo.said(), /a Tallowmere is already running/);
  // Apart from the running one's, which a new window would otherwise cover exactly.
  const [mine, theirs] = await Promise.all([world.x.info(win.id), world.x.info(own.id)]);
  assert.ok(Math.abs(mine.x - theirs.x) >= 32 && Math.abs(mine.y - theirs.y) >= 32,
    `the demo's window at ${mine.x},${mine.y}, the running one's at ${theirs.x},${theirs.y}`);

  demo.child.kill('SIGINT');
  await demo.exit;
  assert.ok(first.running, 'the Tallowmere that ran before still runs');
  assert.deepEqual((await processesOf(world)).filter((p) => p.includes(DEMO) || p.includes('dbus-daemon')), [], 'the demo and its bus are gone');
});

test('without a desktop the demo says so and starts nothing', { timeout: 30000 }, async (t) => {
  const world = await TestWorld.create(t, { standIn: false });
  const env = { ...world.baseEnv };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const { stdout, stderr } = await run(process.execPath, [DEMO, world.binary], { env, timeout: 20000 });
  assert.match(`${stdout}${stderr}`, /neither DISPLAY nor WAYLAND_DISPLAY is set/);
  assert.deepEqual(await processesOf(world), []);
});

test('the pictures script makes each picture, small, and the light and dark windows differ', { timeout: 240000 }, async (t) => {
  const folder = await mkdtemp(path.join(tmpdir(), 'tm-pictures-'));
  t.after(() => rm(folder, { recursive: true, force: true }));
  const output = path.join(folder, 'work');
  const world = { output: path.join(process.env.TM_E2E_OUTPUT || output, 'pictures-script') };
  await mkdir(world.output, { recursive: true });
  await run(process.execPath, [path.join(REPO, 'scripts', 'pictures.mjs'), process.env.TM_E2E_BINARY, path.join(folder, 'pictures')], {
    env: { ...process.env, TM_E2E_OUTPUT: world.output },
    timeout: 220000
  }).catch((error) => assert.fail(`the script failed: ${error.stderr || error.message}`));
  const pictures = ['main-window-light.png', 'main-window-dark.png', 'offline-page.png', 'notification.png', 'menu.png'];
  for (const name of pictures) {
    const file = path.join(folder, 'pictures', name);
    const head = (await readFile(file)).subarray(0, 8);
    assert.deepEqual([...head], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], `${name} is a PNG`);
    const { size } = await stat(file);
    assert.ok(size > 2000 && size < 200 * 1024, `${name}: ${size} bytes`);
    const [width, height] = (await run('identify', ['-format', '%w %h', file])).stdout.split(' ').map(Number);
    assert.ok(width >= 150 && width <= 1000 && height >= 50 && height <= 700, `${name}: ${width}x${height}`);
  }
  const box = await differingBox(path.join(folder, 'pictures', 'main-window-light.png'), path.join(folder, 'pictures', 'main-window-dark.png'));
  assert.ok(box && box.width > 100 && box.height > 100, `the light and dark windows differ: ${JSON.stringify(box)}`);
});
