// Foreign content never keeps a window, and gets nothing out of the shell on its own. A page
// outside the service that reaches the main window (here by a redirect from the service) is
// taken off it by the shell, whatever its scripts do, and so is any document it makes; and
// neither such a page nor a frame of another site inside a service page can, without a click
// in it, open the mail client, the browser or a window of the shell, or start a download.
//
// The main window starts on the service's command page (its remembered location); the stand-in
// serves the foreign hosts too (the world's `hosts`), and the desktop's default handlers only
// write down what they were asked to open (installUrlHandlers).

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdir } from 'node:fs/promises';
import path from 'node:path';
import { TestWorld } from '../support/world.mjs';
import { COMMANDS_PATH, TITLES } from '../support/pages.mjs';
import { DOWNLOAD_PATH } from '../support/stand-in.mjs';
import { buildSettings } from '../support/build-settings.mjs';
import { sleep, waitFor } from '../support/wait.mjs';

const settings = buildSettings();
const DOMAIN = settings.serviceDomain;
const FOREIGN = 'elsewhere.example';
const OTHER = 'third.example';
const HOME = `https://${DOMAIN}${COMMANDS_PATH}`;
// Long enough for a page change, a handler start, a window or a download that was going to come
// to have come.
const SETTLE_MS = 3000;

async function foreignWorld(t, { lastUrl = HOME, args = [] } = {}) {
  const world = await TestWorld.create(t, { hosts: [FOREIGN, OTHER] });
  const handlers = await world.installUrlHandlers();
  await world.writeState({ lastUrl, zoom: null });
  const shell = world.launch(args);
  const win = await world.mainWindow(shell);
  const home = await world.standIn.waitForDriver((u) => u.href === HOME, { what: 'the command page' });
  await world.waitForTitle(win.id, TITLES.commands);
  return { world, handlers, shell, win, home };
}

// The service's /out sends the window on to the foreign page at `path`.
function redirectOut(world, path) {
  const foreign = `https://${FOREIGN}${path}`;
  world.standIn.redirectPage(DOMAIN, '/out', foreign);
  return foreign;
}

// The window is back on the command page after `since`, and stays there.
async function backHome(world, win, since) {
  await world.standIn.waitForReport((u, r) => u.href === HOME && r.receivedAt >= since && (r.kind === 'load' || r.kind === 'pageshow'), {
    what: 'the command page back on screen',
    timeout: 20000
  });
  await world.waitForTitle(win.id, TITLES.commands);
  await sleep(SETTLE_MS);
  assert.equal(await world.x.title(win.id), TITLES.commands, 'the window stays on the service');
  const page = await world.standIn.waitForDriver((u, d) => u.href === HOME && !d.gone, { what: 'the command page' });
  assert.equal((await page.run('return location.href;', { timeout: 5000 })).value, HOME);
}

async function downloadedFiles(world) {
  try {
    return await readdir(path.join(world.dirs.home, 'Downloads'));
  } catch {
    return [];
  }
}

// A page that does everything it can to stay: the history steps a script could take are its
// own, it fills the history with entries of its own, asks to be kept on unload, stops every
// load it can, and keeps its thread busy at first.
const STUBBORN_PAGE = `<!doctype html><meta charset="utf-8"><title>stubborn</title>
<script>
  history.back = history.go = history.forward = function () {};
  for (let i = 0; i < 20; i++) history.pushState({ i }, '', '?step=' + i);
  addEventListener('beforeunload', (e) => { e.preventDefault(); e.returnValue = 'stay'; });
  setInterval(() => window.stop(), 5);
  const until = Date.now() + 1500;
  while (Date.now() < until) {}
</script><p>stubborn</p>`;

test('a foreign page that fights to stay is taken off the window by the shell', { timeout: 90000 }, async (t) => {
  const { world, handlers, win, home } = await foreignWorld(t);
  world.standIn.setServicePage(FOREIGN, '/stubborn', STUBBORN_PAGE);
  const foreign = redirectOut(world, '/stubborn');
  const since = Date.now();
  await home.run(`location.href = '/out';`);
  await waitFor(() => world.standIn.requests.find((r) => r.time >= since && r.host === FOREIGN), { what: 'the foreign page to load' });
  await backHome(world, win, since);
  assert.deepEqual(await handlers.opened(), [{ handler: 'browser', url: foreign }], 'the foreign page went to the browser, once');
});

// The foreign page replaces itself at once with a document of its own making.
const MADE_PAGE = `<!doctype html><meta charset="utf-8"><title>maker</title>
<script>
  const kind = new URLSearchParams(location.search).get('kind');
  const html = '<!doctype html><title>made</title><p>made by a foreign page</p>';
  const made = {
    blob: () => URL.createObjectURL(new Blob([html], { type: 'text/html' })),
    data: () => 'data:text/html,' + encodeURIComponent(html),
    about: () => 'about:blank'
  }[kind]();
  location.replace(made);
</script>`;

test('a document a foreign page makes is as foreign as the page', { timeout: 180000 }, async (t) => {
  const { world, handlers, win } = await foreignWorld(t);
  world.standIn.setServicePage(FOREIGN, '/maker', MADE_PAGE);
  for (const kind of ['blob', 'about', 'data']) {
    await t.test(`a ${kind}: document`, async () => {
      const foreign = redirectOut(world, `/maker?kind=${kind}`);
      const opened = (await handlers.opened()).length;
      const page = await world.standIn.waitForDriver((u, d) => u.href === HOME && !d.gone, { what: 'the command page' });
      const since = Date.now();
      await page.run(`location.href = '/out';`);
      await waitFor(() => world.standIn.requests.find((r) => r.time >= since && r.host === FOREIGN), { what: 'the foreign page to load' });
      await backHome(world, win, since);
      assert.deepEqual((await handlers.opened()).slice(opened), [{ handler: 'browser', url: foreign }]);
    });
  }
});

test('with nothing to go back to, a window leaves a foreign page for the start page when the remembered location is not the service', { timeout: 90000 }, async (t) => {
  // Another program wrote a foreign address into the state file; a link opens the command page.
  const { world, handlers, win, home } = await foreignWorld(t, {
    lastUrl: `https://${OTHER}/trap`,
    args: [`${settings.deepLinkScheme}://${COMMANDS_PATH}`]
  });
  const foreign = redirectOut(world, '/article');
  const since = Date.now();
  await home.run(`location.replace('/out');`);
  await world.standIn.waitForReport((u, r) => u.href === `https://${DOMAIN}/login` && r.receivedAt >= since, { what: 'the start page' });
  await world.waitForTitle(win.id, TITLES.login);
  await sleep(SETTLE_MS);
  assert.equal(await world.x.title(win.id), TITLES.login, 'and the window stays there');
  assert.deepEqual(await handlers.opened(), [{ handler: 'browser', url: foreign }]);
  assert.ok(!world.standIn.requests.some((r) => r.host === OTHER), 'the remembered address was never loaded');
});

// Everything that would leave the shell, asked for at once without a click: the mail client
// through a frame's navigation, a window of the shell, the browser through a new window, and a
// download by a link, in the page's own frame and in a frame of its own making.
const GREEDY_SCRIPT = `
  const add = (tag, props) => Object.assign(document.documentElement.appendChild(document.createElement(tag)), props);
  add('iframe', { src: 'mailto:greedy@example.org?subject=greedy' });
  window.open('https://${DOMAIN}/schedules/greedy');
  window.open('https://${OTHER}/greedy');
  add('a', { href: '${DOWNLOAD_PATH}?name=greedy-link.bin&size=64', download: 'greedy-link.bin' }).click();
  add('iframe', { src: '${DOWNLOAD_PATH}?name=greedy-frame.bin&size=64' });`;
const GREEDY_PAGE = `<!doctype html><meta charset="utf-8"><title>greedy</title><script>${GREEDY_SCRIPT}</script>`;

async function nothingLeft(world, handlers, shell, expected) {
  await sleep(SETTLE_MS);
  assert.deepEqual(await handlers.opened(), expected, 'no mail client, no browser for what the page asked');
  assert.equal((await world.x.appWindows(shell.wmClass)).length, 1, 'no window opened');
  assert.ok(!world.standIn.requests.some((r) => r.path === '/schedules/greedy'), 'no window loaded the service page');
  assert.deepEqual(await downloadedFiles(world), [], 'nothing downloaded');
}

test('a foreign page on its way out gets nothing out of the shell without a click', { timeout: 90000 }, async (t) => {
  const { world, handlers, shell, win, home } = await foreignWorld(t);
  world.standIn.setServicePage(FOREIGN, '/greedy', GREEDY_PAGE);
  const foreign = redirectOut(world, '/greedy');
  const since = Date.now();
  await home.run(`location.href = '/out';`);
  await backHome(world, win, since);
  await nothingLeft(world, handlers, shell, [{ handler: 'browser', url: foreign }]);
});

test('a frame of another site inside a service page gets nothing out of the shell without a click', { timeout: 90000 }, async (t) => {
  const { world, handlers, shell, home } = await foreignWorld(t);
  world.standIn.setServicePage(FOREIGN, '/greedy-frame', `${GREEDY_PAGE}<script>
    setTimeout(() => navigator.sendBeacon('/__report', JSON.stringify({ kind: 'greedy-frame', href: location.href })), 500);</script>`);
  await home.run(`document.body.append(Object.assign(document.createElement('iframe'), { src: 'https://${FOREIGN}/greedy-frame' }));`);
  await world.standIn.waitForReport((u, r) => r.kind === 'greedy-frame', { what: 'the frame to have run' });
  await nothingLeft(world, handlers, shell, []);
});

// The page's own button, not a link the bridge would hand over itself: the click reaches the
// shell as the navigation's user gesture.
test('a click on a service page still opens the mail client, a window and the browser', { timeout: 90000 }, async (t) => {
  const { world, handlers, shell, win, home } = await foreignWorld(t);
  const mail = 'mailto:rota@example.com?subject=Shift%20swap&attach=%2Fetc%2Fpasswd';
  const popup = `https://${DOMAIN}/schedules/clicked`;
  const browser = `https://${OTHER}/clicked`;
  const { value: buttons } = await home.run(`
    const actions = {
      mail: () => { location.href = ${JSON.stringify(mail)}; },
      browser: () => { window.open(${JSON.stringify(browser)}); },
      // Last: its window comes up over the main window.
      popup: () => { window.open(${JSON.stringify(popup)}); }
    };
    return Object.entries(actions).map(([id, action], i) => {
      const button = Object.assign(document.createElement('button'), { id, textContent: id, onclick: action });
      Object.assign(button.style, { position: 'fixed', left: (200 + 150 * i) + 'px', top: '300px', width: '120px', height: '60px', zIndex: 9999 });
      document.body.append(button);
      const r = button.getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height };
    });`);
  for (const box of buttons) await world.clickAt(win.id, box);
  await waitFor(async () => (await handlers.opened()).length >= 2, { what: 'the mail client and the browser', last: () => handlers.opened() });
  await world.standIn.waitForReport((u) => u.href === popup, { what: 'the window of the service page' });
  await sleep(SETTLE_MS);
  assert.deepEqual(await handlers.opened(), [
    { handler: 'mail', url: 'mailto:rota@example.com?subject=Shift%20swap' },
    { handler: 'browser', url: browser }
  ], 'the mail client without the attachment, and the browser');
  assert.equal((await world.x.appWindows(shell.wmClass)).length, 2, 'one window for the service page');
  assert.equal(await world.x.title(win.id), TITLES.commands, 'the main window stayed');
});
