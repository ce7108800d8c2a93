// The clipboard: the service's pages read it through their own paste buttons (after a click),
// every other page is refused; and what the user copied from a page can still be pasted in
// another app after the main window was closed. Another X11 client (xclip) sets and reads the
// clipboard, as another app would.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { TestWorld } from '../support/world.mjs';
import { COMMANDS_PATH } from '../support/pages.mjs';
import { buildSettings } from '../support/build-settings.mjs';
import { spawnGroup, stopGroup } from '../support/processes.mjs';
import { sleep, waitFor } from '../support/wait.mjs';

const run = promisify(execFile);
const settings = buildSettings();
const LUMEQ = settings.lumeqHost;
const SIGN_IN_HOST = settings.signInHosts[0];

function startOnCommands(world) {
  return world.startOnCommands(LUMEQ);
}

// Another app owns the clipboard with this text, for as long as the test runs.
async function ownClipboard(t, world, text) {
  const owner = spawnGroup('xclip', ['-quiet', '-selection', 'clipboard', '-in'], { env: world.baseEnv, stdio: ['pipe', 'ignore', 'pipe'] });
  t.after(() => stopGroup(owner));
  owner.stdin.end(text);
  await waitFor(async () => (await readClipboard(world)) === text, { what: 'xclip to own the clipboard' });
}

// The clipboard as another X11 client reads it; nothing when no one offers text.
async function readClipboard(world) {
  try {
    const { stdout } = await run('xclip', ['-o', '-selection', 'clipboard'], { env: world.baseEnv, timeout: 5000 });
    return stdout;
  } catch {
    return null;
  }
}

// The page's own paste button, clicked with the real pointer: what readText gave, or the
// name of its error.
async function pasteThroughTheButton(world, win, page) {
  await page.run('window.__pasted = undefined; return true;');
  await world.clickToRun(win.id, page,
    `navigator.clipboard.readText().then((text) => { window.__pasted = 'read ' + text; }, (error) => { window.__pasted = error.name; });`);
  const outcome = await waitFor(async () => {
    const { ok, value, error } = await page.run('return window.__pasted ?? null;');
    assert.ok(ok, `the page's script failed: ${error}`);
    return value;
  }, { what: 'readText to settle' });
  return outcome;
}

test('a service page reads the clipboard from its own paste button; a page outside the service is refused', { timeout: 120000 }, async (t) => {
  const world = await TestWorld.create(t, { hosts: [SIGN_IN_HOST] });
  const { win, page } = await startOnCommands(world);
  await ownClipboard(t, world, 'Week 12: swap Tue for Thu');

  assert.equal(await pasteThroughTheButton(world, win, page), 'read Week 12: swap Tue for Thu');

  const since = Date.now();
  const url = `https://${SIGN_IN_HOST}${COMMANDS_PATH}`;
  await page.run(`location.href = ${JSON.stringify(url)};`);
  const other = await world.standIn.waitForDriver((u, d) => d.time >= since && u.href === url, { what: 'the sign-in host page' });
  await sleep(500);
  assert.equal(await pasteThroughTheButton(world, win, other), 'NotAllowedError');
  assert.equal(await readClipboard(world), 'Week 12: swap Tue for Thu', 'the clipboard is as it was');
});

test('text copied from a page can be pasted in another app after the main window is closed', { timeout: 120000 }, async (t) => {
  const world = await TestWorld.create(t);
  const { win, page } = await startOnCommands(world);
  const text = 'Shift 7: Ana 09:00-17:00';
  await page.run(`
    const p = Object.assign(document.createElement('p'), { id: 'copy-me', textContent: ${JSON.stringify(text)} });
    document.body.append(p);
    const range = document.createRange();
    range.selectNodeContents(p);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
    return true;`);
  await world.x.key(win.id, 'ctrl+c');
  await waitFor(async () => (await readClipboard(world)) === text, { what: 'Ctrl+C to put the text on the clipboard', last: () => readClipboard(world) });

  await world.x.close(win.id);
  await waitFor(async () => !(await world.x.info(win.id)).viewable, { what: 'the main window to be hidden' });
  await sleep(1000);
  assert.equal(await readClipboard(world), text, 'another app pastes what was copied');
});
