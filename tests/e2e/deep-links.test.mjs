// Links with the shell's own scheme, opened the way the desktop opens them: `gio open` finds the
// app's desktop entry as the scheme's handler and launches it with the link, and that launch
// hands the link to the shell that already runs; a cold start gets the link on its command
// line, as the entry's Exec line gives it.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { TestWorld } from '../support/world.mjs';
import { TITLES } from '../support/pages.mjs';
import { buildSettings } from '../support/build-settings.mjs';
import { sleep, waitFor } from '../support/wait.mjs';

const settings = buildSettings();
const DOMAIN = settings.serviceDomain;
const SCHEME = settings.deepLinkScheme;
// Long enough for a link that was going to do something to have done it.
const SETTLE_MS = 2000;

// `gio open <link>` in this world's session; resolves with gio's exit code. The launch it
// starts is the shell's second instance, which hands the link over and ends.
function gioOpen(world, link) {
  return new Promise((resolve, reject) => {
    const child = spawn('gio', ['open', link], { env: world.baseEnv, stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (d) => (stderr += d));
    child.on('error', reject);
    child.on('exit', (code) => (code === 0 ? resolve(code) : reject(new Error(`gio open ${link} exited ${code}: ${stderr}`))));
  });
}

async function hideMainWindow(world, win) {
  await world.x.close(win.id);
  await waitFor(async () => !(await world.x.info(win.id)).viewable, { what: 'the main window to be hidden' });
}

function loadsOf(world, pathname) {
  return world.standIn.reportsWhere((u, r) => u.hostname === DOMAIN && u.pathname === pathname && r.kind === 'load');
}

test('a link opened on the desktop shows its page in the hidden main window, and in the minimized one', { timeout: 90000 }, async (t) => {
  const world = await TestWorld.create(t);
  await world.installApp();
  const { shell, win } = await world.startOnSignIn();
  await hideMainWindow(world, win);

  await gioOpen(world, `${SCHEME}://schedules/4`);
  const shown = await world.mainWindow(shell, { what: 'the hidden main window to come back for the link' });
  assert.equal(shown.id, win.id, 'the same main window comes back, not a new one');
  await world.waitForTitle(win.id, TITLES.schedule('4'));
  await world.standIn.waitForReport((u, r) => u.pathname === '/schedules/4' && r.kind === 'load', { what: 'the linked page' });
  assert.equal(loadsOf(world, '/schedules/4').length, 1, 'the linked page loads once');
  assert.equal(await world.x.activeWindow(), win.id, 'the window has the focus');

  await world.x.minimize(win.id);
  await waitFor(async () => (await world.x.wmState(win.id)).includes('_NET_WM_STATE_HIDDEN'), {
    what: 'the window to be minimized',
    last: () => world.x.wmState(win.id)
  });
  // Query and fragment come along; the first segment is the route.
  await gioOpen(world, `${SCHEME}://schedules/5?view=week#today`);
  await world.waitForTitle(win.id, TITLES.schedule('5'));
  await waitFor(async () => !(await world.x.wmState(win.id)).includes('_NET_WM_STATE_HIDDEN'), {
    what: 'the window to be restored',
    last: () => world.x.wmState(win.id)
  });
  const report = await world.standIn.waitForReport((u) => u.pathname === '/schedules/5', { what: 'the second linked page' });
  assert.equal(new URL(report.href).search, '?view=week');
  assert.equal(new URL(report.href).hash, '#today');
  await waitFor(async () => (await world.x.activeWindow()) === win.id, { what: 'the restored window to take the focus' });
  assert.equal(world.shells.filter((s) => s.running).length, 1, 'only the first instance runs');
});

test('a link that stands for no page of the service changes nothing and leaves the window hidden', { timeout: 90000 }, async (t) => {
  const world = await TestWorld.create(t);
  await world.installApp();
  const { shell, win } = await world.startOnSignIn();
  await hideMainWindow(world, win);
  const requestsBefore = world.standIn.requests.length;

  await gioOpen(world, `${SCHEME}://evil.example/schedules`);
  await gioOpen(world, `${SCHEME}://${DOMAIN}.evil.example/schedules`);
  // A launch with links of other schemes only, as a file manager or a terminal could start it.
  const second = world.launch([`https://${DOMAIN}/schedules`, `${SCHEME}://evil.example/x`]);
  const result = await Promise.race([second.exit, sleep(10000).then(() => null)]);
  assert.deepEqual(result && result.code, 0, 'the second launch hands its links over and ends');
  await sleep(SETTLE_MS);

  assert.equal((await world.x.info(win.id)).viewable, false, 'the main window stays hidden');
  assert.equal(await world.x.title(win.id), TITLES.login, 'the page is still the sign-in page');
  assert.deepEqual(world.standIn.requests.slice(requestsBefore).filter((r) => r.path !== '/__report').map((r) => `${r.host}${r.path}`), [], 'no page was asked for');
  assert.deepEqual(world.standIn.tunnels.filter((tunnel) => /evil/.test(JSON.stringify(tunnel))), [], 'no connection to the foreign host');
  assert.ok(shell.running);

  // The shell still follows a good link afterwards.
  await gioOpen(world, `${SCHEME}://schedules`);
  await world.mainWindow(shell, { what: 'the window to come back for a good link' });
  await world.waitForTitle(win.id, TITLES.schedules);
});

test('a cold start with a link opens its page instead of the remembered one', { timeout: 60000 }, async (t) => {
  const world = await TestWorld.create(t);
  await world.writeState({ lastUrl: `https://${DOMAIN}/schedules/1`, zoom: null });
  const shell = world.launch([`${SCHEME}://schedules/4`]);
  const win = await world.mainWindow(shell);
  await world.waitForTitle(win.id, TITLES.schedule('4'));
  assert.deepEqual(loadsOf(world, '/schedules/1'), [], 'the remembered page is not loaded');
  await world.screenshot(win.id, 'cold-start-on-a-link');
});
