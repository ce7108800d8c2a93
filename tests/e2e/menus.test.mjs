// The menus and their keys on the real windows: F10 opens the menus and an item chosen with the
// pointer acts; Ctrl+R and Ctrl+[ act on the window in front; Ctrl+2 brings back the hidden
// main window and jumps there; Ctrl+= steps the zoom of every window, and the zoom outlives a
// restart.
//
// The menus are popovers, windows without a name or class of their own: they are told apart
// as the windows that appeared after the key or click, and their items are found as the bands
// of text on a picture of them, top to bottom.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { TestWorld } from '../support/world.mjs';
import { COMMANDS_PATH, TITLES, commandsPage } from '../support/pages.mjs';
import { buildSettings } from '../support/build-settings.mjs';
import { sleep, waitFor } from '../support/wait.mjs';
import { clickRow, newPopover, textRows, viewableIds } from '../support/popover-menus.mjs';

const settings = buildSettings();
const DOMAIN = settings.serviceDomain;
// Long enough for a load or a second request that was going to come to have come.
const SETTLE_MS = 1500;

const TOP_MENUS = ['Tallowmere', 'File', 'Edit', 'View', 'Go', 'Window', 'Help'];

function page(title, script = '') {
  return `<!doctype html><html><head><meta charset="utf-8"><title>${title}</title></head>
<body><h1>${title}</h1><script>${script}</script></body></html>`;
}

// The support page goes on to a second page once, so that its window has a page to go back to.
const SUPPORT_TITLE = 'Support | Stand-in Service';
const SUPPORT_NEXT_TITLE = 'Support, next | Stand-in Service';
const SUPPORT_PAGE = page(
  SUPPORT_TITLE,
  `if (!sessionStorage.getItem('went-on')) {
     sessionStorage.setItem('went-on', '1');
     addEventListener('load', () => setTimeout(() => location.assign('/support/next'), 300));
   }`
);

function requestsFor(world, pathname) {
  return world.standIn.requests.filter((r) => r.method === 'GET' && r.path === pathname && r.host === DOMAIN).length;
}

// F10 in the window, then Help, then its one item, with the pointer. Keeps pictures of the
// open menus. Gives the help window.
async function openHelpFromTheMenu(world, shell, win, { pictures = false } = {}) {
  const known = await viewableIds(world);
  await world.x.key(win.id, 'F10');
  const menu = await newPopover(world, known, 'the menus to open on F10');
  if (pictures) await world.x.exec('import', ['-window', 'root', path.join(world.output, 'menu-open.png')]);
  const rows = await textRows(world, menu, 'menus-popover');
  assert.equal(rows.length, TOP_MENUS.length, `one row per menu (${TOP_MENUS.join(', ')}): ${JSON.stringify(rows)}`);

  known.add(menu.id);
  await clickRow(world, menu, rows[TOP_MENUS.indexOf('Help')]);
  const help = await newPopover(world, known, 'the Help menu to open');
  if (pictures) await world.x.exec('import', ['-window', 'root', path.join(world.output, 'menu-help-open.png')]);
  const helpRows = await textRows(world, help, 'help-menu-popover');
  assert.equal(helpRows.length, 1, `the Help menu holds one item: ${JSON.stringify(helpRows)}`);
  await clickRow(world, help, helpRows[0]);

  return waitFor(async () => (await world.x.appWindows(shell.wmClass)).find((w) => w.id !== win.id && w.viewable), {
    what: 'the help window',
    last: async () => (await world.x.appWindows(shell.wmClass)).map((w) => `"${w.title}" ${w.mapState}`)
  });
}

test('F10 opens the menus; Help chosen with the pointer opens the help window, where Ctrl+[ and Ctrl+R act', { timeout: 120000 }, async (t) => {
  const world = await TestWorld.create(t);
  world.standIn.setServicePage(DOMAIN, '/support', SUPPORT_PAGE);
  world.standIn.setServicePage(DOMAIN, '/support/next', page(SUPPORT_NEXT_TITLE));
  const { shell, win } = await world.startOnSignIn();

  const help = await openHelpFromTheMenu(world, shell, win, { pictures: true });
  await world.waitForTitle(help.id, SUPPORT_NEXT_TITLE);
  assert.equal(requestsFor(world, '/support'), 1, 'the help window opened on the support page');
  assert.equal(await world.x.title(win.id), TITLES.login, 'the main window stays where it was');

  // Back, in the help window: its own history, not the main window's.
  await world.x.key(help.id, 'ctrl+bracketleft');
  await world.waitForTitle(help.id, SUPPORT_TITLE);
  await sleep(SETTLE_MS);
  assert.equal(await world.x.title(win.id), TITLES.login, 'the main window did not go back');

  // Reload, in the help window: the support page is asked for again, the sign-in page is not.
  const support = requestsFor(world, '/support');
  const login = requestsFor(world, '/login');
  await world.x.key(help.id, 'ctrl+r');
  await waitFor(() => requestsFor(world, '/support') > support, { what: 'the help window to reload' });
  await sleep(SETTLE_MS);
  assert.equal(requestsFor(world, '/login'), login, 'the main window was not reloaded');

  // And in the main window once it is in front.
  await world.x.key(win.id, 'ctrl+r');
  await waitFor(() => requestsFor(world, '/login') > login, { what: 'the main window to reload' });
  assert.equal(await world.x.title(help.id), SUPPORT_TITLE, 'the help window keeps its page');

  // Help again: the same window comes forward, no second one.
  await openHelpFromTheMenu(world, shell, win);
  const windows = (await world.x.appWindows(shell.wmClass)).filter((w) => w.viewable);
  assert.equal(windows.length, 2, `the main and the one help window: ${windows.map((w) => w.title)}`);
  await waitFor(async () => (await world.x.activeWindow()) === help.id, { what: 'the help window in front' });
  assert.equal(requestsFor(world, '/support'), support + 1, 'the help page was not loaded anew');
});

test('Ctrl+2 while the main window is hidden brings it back and goes to the schedule section', { timeout: 120000 }, async (t) => {
  const world = await TestWorld.create(t);
  world.standIn.setServicePage(DOMAIN, '/support', page(SUPPORT_TITLE));
  const { shell, win } = await world.startOnSignIn();
  const help = await openHelpFromTheMenu(world, shell, win);
  await world.waitForTitle(help.id, SUPPORT_TITLE);

  await world.x.close(win.id);
  await waitFor(async () => !(await world.x.info(win.id)).viewable, { what: 'the main window to hide' });
  const schedules = requestsFor(world, '/schedules');

  await world.x.key(help.id, 'ctrl+2');
  await waitFor(async () => (await world.x.info(win.id)).viewable, { what: 'the main window back' });
  await waitFor(async () => (await world.x.activeWindow()) === win.id, { what: 'the main window to have the focus' });
  await world.waitForTitle(win.id, TITLES.schedules);
  assert.equal(requestsFor(world, '/schedules'), schedules + 1, 'the schedule section was loaded once');
  assert.equal(await world.x.title(help.id), SUPPORT_TITLE, 'the help window stays on its page');
});

// What a page sees of its zoom: its layout width shrinks by the factor.
async function pageZoom(driver, windowWidth) {
  const answer = await driver.run('return { inner: innerWidth, config: window.__tmDesktop ? window.__tmDesktop.config.zoom : null };');
  assert.ok(answer.ok, JSON.stringify(answer));
  return { factor: windowWidth / answer.value.inner, config: answer.value.config };
}

test('Ctrl+= twice zooms every window to 1.25, and the zoom outlives a restart', { timeout: 150000 }, async (t) => {
  const world = await TestWorld.create(t);
  await world.writeState({ lastUrl: `https://${DOMAIN}${COMMANDS_PATH}`, zoom: null });
  world.standIn.setServicePage(DOMAIN, '/support', commandsPage());
  const isCommands = (pathname) => (u) => u.hostname === DOMAIN && u.pathname === pathname;

  let shell = world.launch();
  let win = await world.mainWindow(shell);
  let mainPage = await world.standIn.waitForDriver(isCommands(COMMANDS_PATH), { what: 'the main window\'s command page' });
  await world.waitForTitle(win.id, TITLES.commands);
  const help = await openHelpFromTheMenu(world, shell, win);
  const helpPage = await world.standIn.waitForDriver(isCommands('/support'), { what: 'the help window\'s command page' });
  await world.waitForTitle(help.id, TITLES.commands);

  const size = await helpPage.run('return [innerWidth, innerHeight];');
  assert.deepEqual(size.value, [1100, 820], 'the help window\'s page is 1100 x 820, below its title bar');
  const widths = { main: (await world.x.info(win.id)).width, help: (await world.x.info(help.id)).width };
  for (const [name, driver] of [['main', mainPage], ['help', helpPage]]) {
    const { factor } = await pageZoom(driver, widths[name]);
    assert.ok(Math.abs(factor - 1) < 0.02, `${name} starts at zoom 1 (${factor})`);
  }

  await world.x.key(win.id, 'ctrl+equal');
  await world.x.key(win.id, 'ctrl+equal');
  for (const [name, driver] of [['main', mainPage], ['help', helpPage]]) {
    const factor = await waitFor(async () => {
      const { factor } = await pageZoom(driver, widths[name]);
      return Math.abs(factor - 1.25) < 0.02 ? factor : null;
    }, { what: `the ${name} window at zoom 1.25`, last: async () => (await pageZoom(driver, widths[name])).factor });
    assert.ok(factor);
  }
  assert.equal((await world.readState())?.zoom, 1.25, 'the state file holds 1.25');

  await world.x.key(win.id, 'ctrl+q');
  const exit = await Promise.race([shell.exit, sleep(10000).then(() => null)]);
  assert.equal(exit?.code, 0, `Ctrl+Q ends the process cleanly (${JSON.stringify(exit)})`);
  assert.equal((await world.readState())?.zoom, 1.25, 'the state file still holds 1.25 after quitting');

  const before = new Set(world.standIn.drivers.keys());
  shell = world.launch();
  win = await world.mainWindow(shell);
  mainPage = await world.standIn.waitForDriver((u, d) => isCommands(COMMANDS_PATH)(u) && !before.has(d.id), {
    what: 'the main window\'s command page after the restart'
  });
  await world.waitForTitle(win.id, TITLES.commands);
  const width = (await world.x.info(win.id)).width;
  const after = await waitFor(async () => {
    const zoom = await pageZoom(mainPage, width);
    return Math.abs(zoom.factor - 1.25) < 0.02 ? zoom : null;
  }, { what: 'the main window at zoom 1.25 after the restart', last: async () => (await pageZoom(mainPage, width)).factor });
  assert.equal(after.config, 1.25, 'the page\'s bridge was built with zoom 1.25');
});
