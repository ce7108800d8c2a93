// What pages may use of the machine: the microphone for the service's pages once the user said
// yes in the shell's question (remembered across runs), and nothing else, with no question;
// files the user picks in the desktop's file chooser for a page's file input.
//
// The machine has no microphone or camera; the test build's TALLOWMERE_TEST_MOCK_CAPTURE=1
// gives the engine its stand-in capture devices, so that requests reach the shell as they
// would with real ones.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { APP_ID, TestWorld } from '../support/world.mjs';
import { COMMANDS_PATH } from '../support/pages.mjs';
import { buildSettings } from '../support/build-settings.mjs';
import { spawnGroup, stopGroup } from '../support/processes.mjs';
import { sleep, waitFor } from '../support/wait.mjs';

const settings = buildSettings();
const LUMEQ = settings.lumeqHost;
const ENV = { TALLOWMERE_TEST_MOCK_CAPTURE: '1' };
// Long enough for a question that was going to open to have opened.
const SETTLE_MS = 1500;

function startOnCommands(world) {
  return world.startOnCommands(LUMEQ, { env: ENV });
}

// Asks for capture devices and gives what the page got: "granted" with the kinds of the tracks,
// or the error's name.
function askFor(page, constraints) {
  return page.run(`
    try {
      const stream = await navigator.mediaDevices.getUserMedia(${JSON.stringify(constraints)});
      const kinds = stream.getTracks().map((t) => t.kind).sort();
      stream.getTracks().forEach((t) => t.stop());
      return 'granted ' + kinds.join(',');
    } catch (error) {
      return error.name;
    }`, { timeout: 60000 });
}

function locate(page) {
  return page.run(`
    return await new Promise((resolve) => navigator.geolocation.getCurrentPosition(
      () => resolve('position'), (error) => resolve('error ' + error.code), { timeout: 20000 }));`, { timeout: 30000 });
}

// The shell's mapped windows other than the main window (a question dialog is small: it is
// looked for among all the shell's top-level windows, not only window-sized ones).
async function otherWindows(world, shell, mainId) {
  const found = [];
  for (const w of await world.x.topLevels()) {
    if (!w.wmClass.includes(shell.wmClass) || w.id === mainId || w.width < 100 || w.height < 50) continue;
    const info = await world.x.info(w.id).catch(() => null);
    if (info?.viewable) found.push({ ...info, title: await world.x.title(w.id) });
  }
  return found;
}

async function question(world, shell, mainId) {
  return waitFor(async () => (await otherWindows(world, shell, mainId))[0], {
    what: 'the microphone question',
    last: async () => (await world.x.topLevels()).filter((w) => w.wmClass.length).map((w) => `${w.wmClass} ${w.width}x${w.height}`)
  });
}

// The dialog's two buttons share its bottom row, "Don't Allow" left and "Allow" right. The
// click is made once the dialog has focus and has drawn, and the dialog must go.
async function clickButton(world, dialog, which) {
  await world.x.activate(dialog.id);
  await sleep(500);
  const box = await world.x.info(dialog.id);
  const x = box.x + Math.round(box.width * (which === 'allow' ? 0.75 : 0.25));
  const y = box.y + box.height - 16;
  await world.x.exec('xdotool', ['mousemove', '--sync', String(x), String(y), 'click', '1']);
  await waitFor(async () => !(await world.x.info(dialog.id).catch(() => null))?.viewable, {
    what: 'the question to close after the click'
  });
}

function value(outcome) {
  assert.ok(outcome.ok, `the page's script failed: ${outcome.error}`);
  return outcome.value;
}

async function rememberedAnswers(world) {
  try {
    return JSON.parse(await readFile(path.join(world.dirs.data, APP_ID, 'device-access.json'), 'utf8'));
  } catch {
    return null;
  }
}

// A fresh load of the command page: the engine keeps a page's refusals for the page's life,
// so only a new page shows that a request reached the shell again.
async function reload(world, page) {
  const reloaded = Date.now();
  await page.run('setTimeout(() => location.reload(), 50); return true;');
  return world.standIn.waitForDriver(
    (u, d) => u.hostname === LUMEQ && u.pathname === COMMANDS_PATH && d.time >= reloaded,
    { what: 'the command page again' }
  );
}

test('the camera, the camera with the microphone, and location are refused without a question', { timeout: 120000 }, async (t) => {
  const world = await TestWorld.create(t);
  let { shell, win, page } = await startOnCommands(world);
  assert.equal(value(await askFor(page, { video: true })), 'NotAllowedError');
  page = await reload(world, page);
  assert.equal(value(await askFor(page, { audio: true, video: true })), 'NotAllowedError');
  assert.equal(value(await locate(page)), 'error 1', 'PERMISSION_DENIED');
  await sleep(SETTLE_MS);
  assert.deepEqual(await otherWindows(world, shell, win.id), [], 'no question was asked');
  assert.equal(await rememberedAnswers(world), null);
});

test('the microphone of a service page: asked once, the answer kept across a restart; a closed question asks again', { timeout: 180000 }, async (t) => {
  const world = await TestWorld.create(t);
  let { shell, win, page } = await startOnCommands(world);

  // Closed without a choice: refused this time, nothing kept.
  const dismissed = askFor(page, { audio: true });
  let dialog = await question(world, shell, win.id);
  await world.x.screenshot(dialog.id, path.join(world.output, 'microphone-question.png'));
  assert.equal(dialog.title, settings.productName);
  await world.x.key(dialog.id, 'Escape');
  assert.equal(value(await dismissed), 'NotAllowedError');
  assert.equal(await rememberedAnswers(world), null);

  page = await reload(world, page);
  const allowed = askFor(page, { audio: true });
  dialog = await question(world, shell, win.id);
  await clickButton(world, dialog, 'allow');
  assert.equal(value(await allowed), 'granted audio');
  assert.deepEqual(await rememberedAnswers(world), { microphone: { [LUMEQ]: true } });

  // Asked again: no question.
  assert.equal(value(await askFor(page, { audio: true })), 'granted audio');
  await sleep(SETTLE_MS);
  assert.deepEqual(await otherWindows(world, shell, win.id), []);

  // The next run remembers.
  shell.child.kill('SIGTERM');
  await shell.exit;
  ({ shell, win, page } = await startOnCommands(world));
  assert.equal(value(await askFor(page, { audio: true })), 'granted audio');
  await sleep(SETTLE_MS);
  assert.deepEqual(await otherWindows(world, shell, win.id), [], 'no question after a restart');
});

// The refusals a page may see. The shell's is NotAllowedError. WebKitGTK 2.54 refuses a sign-in
// page that is leaving for the service by itself, with a TypeError, and never passes the request
// on; 2.50 passes it on, and the shell refuses.
const SHELL_REFUSAL = ['NotAllowedError'];
const SHELL_OR_ENGINE_REFUSAL = ['NotAllowedError', 'TypeError'];

// The answer belongs to the document that asks: a page that has just set off towards a service
// host whose pages were allowed is still itself, with its own answer (a sign-in page: none, a
// service host the user refused: no), and never gets the allowed host's.
test('the microphone is decided by the page that asks, not by where the window is going', { timeout: 150000 }, async (t) => {
  const SIGN_IN = settings.signInHosts[0];
  const VORREL = settings.vorrelHost;
  const kept = { microphone: { [LUMEQ]: true, [VORREL]: false } };
  const world = await TestWorld.create(t, { hosts: [SIGN_IN] });
  await mkdir(world.stateDir, { recursive: true });
  await writeFile(path.join(world.stateDir, 'device-access.json'), JSON.stringify(kept));
  const { shell, win, page: home } = await startOnCommands(world);
  assert.equal(value(await askFor(home, { audio: true })), 'granted audio', 'the allowed host has its kept answer');
  world.standIn.delayPage(LUMEQ, '/g/slow', 30000);

  const hosts = [VORREL, SIGN_IN];
  const refusals = { [VORREL]: SHELL_REFUSAL, [SIGN_IN]: SHELL_OR_ENGINE_REFUSAL };
  const pageOf = (host) => `https://${host}${COMMANDS_PATH}`;
  await home.run(`setTimeout(() => { location.href = ${JSON.stringify(pageOf(hosts[0]))}; }, 100); return true;`);
  for (const [i, host] of hosts.entries()) {
    const page = await world.standIn.waitForDriver((u) => u.href === pageOf(host), { what: `the page of ${host}` });
    // The request and the navigation leave together; once the answer is in, the page moves on to
    // the next one (a page with a navigation under way runs no further script from the test).
    const since = Date.now();
    const asked = await page.run(`
      const asked = navigator.mediaDevices.getUserMedia({ audio: true }).then(
        (stream) => { stream.getTracks().forEach((t) => t.stop()); return 'granted'; },
        (error) => error.name);
      location.href = ${JSON.stringify(`https://${LUMEQ}/g/slow`)};
      const answer = await asked;
      ${i + 1 < hosts.length ? `setTimeout(() => { location.href = ${JSON.stringify(pageOf(hosts[i + 1]))}; }, 100);` : ''}
      return answer;`, { timeout: 20000 });
    assert.ok(refusals[host].includes(value(asked)), `the page of ${host} is refused, got ${value(asked)}`);
    assert.ok(Date.now() - since < 30000, `the page of ${host} was still the one on screen: the allowed host had not answered yet`);
  }
  await sleep(SETTLE_MS);
  assert.deepEqual(await otherWindows(world, shell, win.id), [], 'no question was asked');
  assert.deepEqual(await rememberedAnswers(world), kept);
});

test('a file input opens the desktop\'s file chooser over the window, and the page gets the file the user picked', { timeout: 120000 }, async (t) => {
  const world = await TestWorld.create(t);
  const { shell, win, page } = await startOnCommands(world);
  const file = path.join(world.dirs.home, 'roster.csv');
  await writeFile(file, 'name,shift\nAna,Tuesday\n');

  // An import button as the web applications have one: a file input under the pointer.
  const chosen = page.run(`
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = '.csv,text/csv';
    input.style = 'position:fixed;left:0;top:0;width:100vw;height:100vh;opacity:0.01;z-index:2147483647';
    document.body.append(input);
    const picked = await new Promise((resolve) => {
      input.addEventListener('change', () => resolve(input.files[0] ?? null));
      input.addEventListener('cancel', () => resolve(null));
    });
    input.remove();
    return picked && { name: picked.name, text: await picked.text() };`, { timeout: 60000 });
  await sleep(500);
  const box = await world.x.info(win.id);
  // From the corner first: a pointer already on the spot makes --sync wait for a move that never
  // comes (a fresh display has it in the middle, where a centred window's middle is).
  await world.x.exec('xdotool', ['mousemove', '--sync', '0', '0', 'mousemove', '--sync', String(box.x + box.width / 2), String(box.y + box.height / 2), 'click', '1']);
  const chooser = await waitFor(async () => (await otherWindows(world, shell, win.id))[0], {
    what: 'the file chooser',
    last: async () => (await world.x.topLevels()).filter((w) => w.wmClass.length).map((w) => `${w.wmClass} ${w.width}x${w.height}`)
  });
  await sleep(500);
  await world.x.screenshot(chooser.id, path.join(world.output, 'file-chooser.png'));
  assert.equal(chooser.title, 'Select File');
  // The location entry (Ctrl+L) takes the path from the clipboard, as another app put it there:
  // typed key by key, GTK 4.18's inline completion fills in each folder while the keys still
  // arrive and garbles the path.
  const owner = spawnGroup('xclip', ['-quiet', '-selection', 'clipboard', '-in'], { env: world.baseEnv, stdio: ['pipe', 'ignore', 'ignore'] });
  t.after(() => stopGroup(owner));
  owner.stdin.end(file);
  await waitFor(async () => (await world.x.exec('xclip', ['-o', '-selection', 'clipboard'], { allowFail: true })) === file, {
    what: 'xclip to own the clipboard'
  });
  await world.x.key(chooser.id, 'ctrl+l');
  await sleep(300);
  await world.x.key(chooser.id, 'ctrl+a');
  await world.x.key(chooser.id, 'ctrl+v');
  await sleep(300);
  await world.x.key(chooser.id, 'Return');
  assert.deepEqual(value(await chosen), { name: 'roster.csv', text: 'name,shift\nAna,Tuesday\n' });
});
