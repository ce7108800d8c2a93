// Open at Login: the check item in the application menu and in the status icon's menu, and the
// application action on the session bus behind both, write and remove the entry in the user's
// autostart folder, and show what that folder holds, also after the user removed the entry by
// hand. A start with the entry's option builds the window unseen: nothing is mapped (no flash,
// no focus taken) until a second launch reveals it.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { access, readFile, rm } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';
import { APP_ID, TestWorld } from '../support/world.mjs';
import { spawnGroup, stopGroup, onLines } from '../support/processes.mjs';
import { chooseFromAppMenu } from '../support/popover-menus.mjs';
import { sleep, waitFor } from '../support/wait.mjs';

const run = promisify(execFile);
const ACTION = 'open-at-login';
const LABEL = 'Open at Login';
const OBJECT_PATH = `/${APP_ID.replaceAll('.', '/')}`;

function entryPath(world) {
  return path.join(world.dirs.config, 'autostart', `${APP_ID}.desktop`);
}

async function exists(file) {
  return access(file).then(() => true, () => false);
}

// A call on the shell's application actions (org.gtk.Actions), as the desktop or a script
// makes it.
async function actions(world, method, ...args) {
  const { stdout } = await run('gdbus', ['call', '--session', '--dest', APP_ID, '--object-path', OBJECT_PATH,
    '--method', `org.gtk.Actions.${method}`, ...args], { env: world.baseEnv });
  return stdout.trim();
}

// The action's state as the bus describes it: true, false, or the reply itself.
async function actionState(world) {
  const reply = await actions(world, 'Describe', ACTION);
  // (true, @g '', [<true>]) : enabled, no parameter, the state.
  const state = /\[<(true|false)>\]/.exec(reply);
  return state ? state[1] === 'true' : reply;
}

async function waitForState(world, expected, what) {
  return waitFor(async () => (await actionState(world)) === expected, { what, last: () => actionState(world) });
}

// The status icon's Open at Login entry as the panel last read the menu.
function panelEntry(panel) {
  const menu = panel.layouts.at(-1)?.menu ?? panel.items.at(-1)?.menu;
  return menu?.items.find((i) => i.label === LABEL);
}

async function waitForPanelState(panel, expected, what) {
  return waitFor(() => panelEntry(panel)?.['toggle-state'] === expected, { what, last: () => JSON.stringify(panelEntry(panel)) });
}

async function checkEntry(world) {
  const text = await readFile(entryPath(world), 'utf8');
  const exec = /^Exec=(.*)$/m.exec(text)?.[1];
  assert.equal(exec, `${world.binary} --hidden`, 'the entry starts the executable hidden');
  const { stdout, stderr } = await run('desktop-file-validate', [entryPath(world)]).catch((e) => e);
  assert.equal(`${stdout}${stderr}`.trim(), '', 'desktop-file-validate finds nothing to say');
}

test('Open at Login writes and removes the autostart entry from the menu, the status icon and the bus, and follows the entry removed by hand', { timeout: 150000 }, async (t) => {
  const world = await TestWorld.create(t);
  const panel = await world.startStatusNotifierHost();
  const { win } = await world.startOnSignIn();
  await panel.waitForItem();

  assert.equal(await actionState(world), false, 'off by default');
  assert.equal(panelEntry(panel)?.['toggle-type'], 'checkmark');
  assert.equal(panelEntry(panel)?.['toggle-state'], 0);
  assert.equal(await exists(entryPath(world)), false);

  // The application menu's check item.
  await chooseFromAppMenu(world, win, LABEL);
  await waitFor(() => exists(entryPath(world)), { what: 'the menu item to write the entry' });
  await checkEntry(world);
  await waitForState(world, true, 'the action to say on');
  await waitForPanelState(panel, 1, 'the status icon to show it checked');

  // Removed by hand: the action and the status icon follow.
  await rm(entryPath(world));
  await waitForState(world, false, 'the action to follow the entry removed by hand');
  await waitForPanelState(panel, 0, 'the status icon to follow the entry removed by hand');

  // The bus: SetState as asked, Activate turns it over.
  await actions(world, 'SetState', ACTION, '<true>', '{}');
  await waitFor(() => exists(entryPath(world)), { what: 'SetState true to write the entry' });
  await checkEntry(world);
  await waitForState(world, true, 'the action to say on after SetState');
  await actions(world, 'Activate', ACTION, '[]', '{}');
  await waitFor(async () => !(await exists(entryPath(world))), { what: 'Activate to remove the entry' });
  await waitForState(world, false, 'the action to say off after Activate');
  await waitForPanelState(panel, 0, 'the status icon unchecked');

  // The status icon's item.
  await panel.click(LABEL);
  await waitFor(() => exists(entryPath(world)), { what: 'the status icon item to write the entry' });
  await checkEntry(world);
  await waitForState(world, true, 'the action to follow the status icon');
  await waitForPanelState(panel, 1, 'the status icon checked');
  await panel.click(LABEL);
  await waitFor(async () => !(await exists(entryPath(world))), { what: 'the status icon item to remove the entry' });
  await waitForState(world, false, 'the action off again');
});

// Every window mapped on the display while the watcher runs (MapNotify on the root's children,
// the window manager's frames among them).
function watchMaps(world) {
  const child = spawnGroup('xev', ['-root', '-event', 'substructure'], { env: world.baseEnv, stdio: ['ignore', 'pipe', 'pipe'] });
  const watch = { maps: [], stop: () => stopGroup(child) };
  onLines(child.stdout, (line) => {
    if (line.startsWith('MapNotify')) watch.maps.push(line);
  });
  return watch;
}

test('a start at login loads the main window unseen with the status icon there; a second launch reveals it, a second start at login does not', { timeout: 120000 }, async (t) => {
  const world = await TestWorld.create(t);
  const panel = await world.startStatusNotifierHost();
  const maps = watchMaps(world);
  t.after(() => maps.stop());
  await sleep(500);

  const shell = world.launch(['--hidden']);
  await panel.waitForItem();
  await world.standIn.waitForReport((u) => u.pathname === '/login', { what: 'the start page to load unseen' });
  // Well past the first finished load and its idle tasks: a window started otherwise is on
  // screen long before.
  await sleep(3000);
  assert.ok(shell.running, 'the shell runs');
  assert.deepEqual(maps.maps, [], 'nothing was mapped');
  const unseen = await world.x.appWindow(shell.wmClass);
  assert.ok(!unseen?.viewable, `the main window is not on screen: ${JSON.stringify(unseen)}`);

  const again = world.launch(['--hidden']);
  const exit = await Promise.race([again.exit, sleep(15000).then(() => null)]);
  assert.deepEqual(exit && exit.code, 0, 'a second start at login hands over and ends');
  await sleep(1500);
  assert.deepEqual(maps.maps, [], 'and shows nothing');

  const launch = world.launch([]);
  const win = await world.mainWindow(shell, { what: 'a launch to reveal the main window' });
  await Promise.race([launch.exit, sleep(15000)]);
  const loads = world.standIn.reportsWhere((u, r) => u.pathname === '/login' && r.kind === 'load');
  assert.equal(loads.length, 1, 'revealing does not load the page again');
  assert.ok(win.viewable);
  await waitFor(() => maps.maps.length > 0, { what: 'the watcher to see the window mapped once revealed' });
});
