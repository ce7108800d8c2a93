// The main window's life: closing hides it, a second launch brings it back, Ctrl+Q quits,
// and the window's size, position and maximized state survive a restart.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { TestWorld, APP_ID } from '../support/world.mjs';
import { TITLES } from '../support/pages.mjs';
import { waitFor, sleep } from '../support/wait.mjs';


async function quitWithKeys(world, shell, win) {
  await world.x.key(win.id, 'ctrl+q');
  const exit = await Promise.race([shell.exit, sleep(10000).then(() => null)]);
  assert.ok(exit, 'Ctrl+Q ends the process');
  assert.equal(exit.code, 0, `Ctrl+Q ends the process cleanly (got ${JSON.stringify(exit)})`);
}

test('closing the main window hides it; a second launch reveals it', { timeout: 60000 }, async (t) => {
  const world = await TestWorld.create(t);
  const { shell, win } = await world.startOnSignIn();

  await world.x.close(win.id);
  await waitFor(async () => !(await world.x.info(win.id)).viewable, { what: 'the window to be unmapped after close' });
  await sleep(1000);
  assert.ok(shell.running, 'the process keeps running with its window hidden');

  const second = world.launch();
  const result = await Promise.race([second.exit, sleep(10000).then(() => null)]);
  assert.ok(result, 'the second launch exits by itself');
  assert.equal(result.code, 0, 'the second launch exits with 0');
  const shown = await world.mainWindow(shell, { what: 'the first instance to show its window again' });
  assert.equal(shown.id, win.id, 'the same window comes back, not a new one');
  assert.equal(await world.x.title(win.id), TITLES.login, 'the page is still the one the user left');
  const loads = world.standIn.reportsWhere((u, r) => u.pathname === '/login' && r.kind === 'load');
  assert.equal(loads.length, 1, 'revealing does not reload the page');
  assert.equal(world.shells.filter((s) => s.running).length, 1, 'only the first instance runs');
});

test('size, position and maximized state come back after a restart', { timeout: 120000 }, async (t) => {
  const world = await TestWorld.create(t);

  let { shell, win } = await world.startOnSignIn();
  await world.x.resize(win.id, 1100, 760);
  await world.x.exec('xdotool', ['windowmove', String(win.id), '150', '90']);
  const placed = await waitFor(
    async () => {
      const i = await world.x.info(win.id);
      return i.width === 1100 && i.height === 760 && i.x === 150 && i.y === 90 ? i : null;
    },
    { what: 'the window at 150,90 sized 1100x760', last: () => world.x.info(win.id) }
  );
  await quitWithKeys(world, shell, win);
  assert.ok(existsSync(world.windowStatePath()), '.window-state.json is written beside the state file');

  ({ shell, win } = await world.startOnSignIn());
  const restored = await world.x.info(win.id);
  assert.deepEqual([restored.width, restored.height], [placed.width, placed.height], 'size restored');
  assert.deepEqual([restored.x, restored.y], [placed.x, placed.y], 'position restored (X11)');

  await world.x.maximize(win.id);
  const maximized = ['_NET_WM_STATE_MAXIMIZED_VERT', '_NET_WM_STATE_MAXIMIZED_HORZ'];
  const isMaximized = async (id) => {
    const state = await world.x.wmState(id);
    return maximized.every((s) => state.includes(s));
  };
  await waitFor(() => isMaximized(win.id), { what: 'the window to be maximized', last: () => world.x.wmState(win.id) });
  await quitWithKeys(world, shell, win);

  ({ shell, win } = await world.startOnSignIn());
  await waitFor(() => isMaximized(win.id), { timeout: 5000, what: 'the window to come back maximized', last: () => world.x.wmState(win.id) });
  await world.screenshot(win.id, 'restored-maximized');
});

// What the desktop does when it ends the app from outside (a dock's Quit, the session ending):
// activate the application's own quit action over the session bus.
async function quitFromTheDesktop(world, shell) {
  const objectPath = '/' + APP_ID.replaceAll('.', '/');
  await promisify(execFile)(
    'gdbus',
    ['call', '--session', '--dest', APP_ID, '--object-path', objectPath, '--method',
      'org.gtk.Actions.Activate', 'quit', '[]', '{}'],
    { env: world.baseEnv, timeout: 10000 }
  );
  const exit = await Promise.race([shell.exit, sleep(10000).then(() => null)]);
  assert.ok(exit, 'the quit action ends the process');
  assert.equal(exit.code, 0, `the quit action ends the process cleanly (got ${JSON.stringify(exit)})`);
}

test('quitting while the main window is hidden keeps its size and position', { timeout: 90000 }, async (t) => {
  const world = await TestWorld.create(t);

  let { shell, win } = await world.startOnSignIn();
  await world.x.resize(win.id, 1000, 700);
  await world.x.exec('xdotool', ['windowmove', String(win.id), '210', '130']);
  const placed = await waitFor(
    async () => {
      const i = await world.x.info(win.id);
      return i.width === 1000 && i.height === 700 && i.x === 210 && i.y === 130 ? i : null;
    },
    { what: 'the window at 210,130 sized 1000x700', last: () => world.x.info(win.id) }
  );
  await world.x.close(win.id);
  await waitFor(async () => !(await world.x.info(win.id)).viewable, { what: 'the window to be hidden' });
  await quitFromTheDesktop(world, shell);

  ({ shell, win } = await world.startOnSignIn());
  const restored = await world.x.info(win.id);
  assert.deepEqual([restored.width, restored.height], [placed.width, placed.height], 'size restored');
  assert.deepEqual([restored.x, restored.y], [placed.x, placed.y], 'position restored (X11)');
});
