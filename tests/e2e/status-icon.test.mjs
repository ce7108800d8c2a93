// The status icon, as a panel that shows status icons sees it: a watcher and host on the test's
// bus (tests/support/status-notifier-host.py) that records the item the shell registers, reads
// it and its menu the way a panel does, and clicks them.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { installAppIcon } from '../support/desktop-entries.mjs';
import { APP_ID, TestWorld } from '../support/world.mjs';
import { TITLES } from '../support/pages.mjs';
import { buildSettings } from '../support/build-settings.mjs';
import { sleep, waitFor } from '../support/wait.mjs';
import { startStatusTray } from '../support/status-tray.mjs';
import { differingBox } from '../support/pictures.mjs';

const settings = buildSettings();
const DOMAIN = settings.serviceDomain;
const NAME = settings.productName;
// Long enough for a registration that was going to come to have come.
const SETTLE_MS = 2000;

async function hideMainWindow(world, win) {
  await world.x.close(win.id);
  await waitFor(async () => !(await world.x.info(win.id)).viewable, { what: 'the main window to be hidden' });
}

test('the item registers; Show and a click on the icon reveal the hidden window; Quit ends the app with its window state saved', { timeout: 90000 }, async (t) => {
  const world = await TestWorld.create(t);
  const panel = await world.startStatusNotifierHost();
  const { shell, win } = await world.startOnSignIn();

  const item = await panel.waitForItem();
  assert.equal(panel.registrations.length, 1, 'registered once');
  const { properties, menu } = item;
  assert.deepEqual(
    { id: properties.Id, title: properties.Title, icon: properties.IconName, status: properties.Status, itemIsMenu: properties.ItemIsMenu },
    { id: APP_ID, title: NAME, icon: APP_ID, status: 'Active', itemIsMenu: false }
  );
  assert.deepEqual(properties.ToolTip, [APP_ID, [], NAME, ''], 'no unread count yet');
  assert.deepEqual(
    menu.items.map((i) => [i.label, i.enabled, i.visible]),
    [[`Show ${NAME}`, true, true], ['Open at Login', true, true], ['Quit', true, true]]
  );
  assert.equal(menu.need_update, false);
  assert.deepEqual(
    menu.labels,
    Object.fromEntries(menu.items.map((i) => [String(i.id), { label: i.label }])),
    'the labels alone, by id, as the layout gives them'
  );

  await hideMainWindow(world, win);
  const shown = await panel.click(`Show ${NAME}`);
  assert.equal(shown.error, undefined, 'the menu took the click');
  const back = await world.mainWindow(shell, { what: 'Show to reveal the hidden main window' });
  assert.equal(back.id, win.id, 'the same window comes back');
  assert.equal(await world.x.title(win.id), TITLES.login, 'the page is the one the user left');
  const loads = world.standIn.reportsWhere((u, r) => u.pathname === '/login' && r.kind === 'load');
  assert.equal(loads.length, 1, 'revealing does not reload the page');

  await hideMainWindow(world, win);
  await panel.activate();
  await world.mainWindow(shell, { what: 'a click on the icon to reveal the hidden main window' });

  await world.x.resize(win.id, 1000, 700);
  await waitFor(async () => {
    const i = await world.x.info(win.id);
    return i.width === 1000 && i.height === 700;
  }, { what: 'the window sized 1000x700' });
  // The window manager settles a moment after it resized the window; a quit comes later than
  // that from a user.
  await sleep(500);
  await panel.click('Quit');
  const exit = await Promise.race([shell.exit, sleep(10000).then(() => null)]);
  assert.ok(exit, 'Quit ends the process');
  assert.equal(exit.code, 0, `Quit ends the process cleanly (got ${JSON.stringify(exit)})`);
  const saved = JSON.parse(await readFile(world.windowStatePath(), 'utf8'));
  assert.deepEqual([saved.main.width, saved.main.height], [1000, 700], 'the window state is saved');
  await waitFor(() => panel.gone.length === 1, { what: 'the item to leave the panel' });
});

test('a panel that comes after the shell finds the item once it has a host; the tooltip carries the unread count', { timeout: 90000 }, async (t) => {
  const world = await TestWorld.create(t);
  const { page } = await world.startOnCommands(DOMAIN);

  const panel = await world.startStatusNotifierHost({ host: false });
  await sleep(SETTLE_MS);
  assert.deepEqual(panel.registrations, [], 'no item while no host shows them');
  panel.addHost();
  await panel.waitForItem();
  assert.equal(panel.registrations.length, 1, 'registered once the host came');

  for (const [count, description] of [[3, '3 unread items'], [1, '1 unread item'], [0, '']]) {
    const answer = await page.invoke('desktop_set_badge', { count });
    assert.deepEqual([answer.ok, answer.value], [true, null], `desktop_set_badge ${count}`);
    const { tooltip } = await waitFor(() => {
      const latest = panel.tooltips.at(-1);
      return latest && latest.tooltip[3] === description ? latest : null;
    }, { what: `the tooltip to say "${description}"`, last: () => panel.tooltips.map((t) => t.tooltip) });
    assert.deepEqual(tooltip, [APP_ID, [], NAME, description]);
  }
});

// A click (or another button) at a point of the screen, the pointer moved there first.
async function clickScreen(world, x, y, button = 1) {
  const at = [Math.round(x), Math.round(y)];
  // Moved off first: a move --sync to where the pointer already is waits in vain.
  await world.x.exec('xdotool', ['mousemove', String(at[0] + 1), String(at[1] + 1)]);
  await world.x.exec('xdotool', ['mousemove', '--sync', ...at.map(String), 'click', String(button)]);
}

test('a real tray shows the icon; its menu shows the hidden window; its tooltip takes in the unread count', { timeout: 120000 }, async (t) => {
  const world = await TestWorld.create(t);
  // The app's icon in the desktop's icon theme, as an installed app has it: the item names it
  // and sends no picture of its own, so without it the tray shows nothing.
  await installAppIcon({ dataHome: world.dirs.data, appId: APP_ID });
  const tray = await startStatusTray({ env: world.baseEnv, x: world.x });
  t.after(() => tray.stop());
  const empty = path.join(world.output, 'tray-empty.png');
  await tray.shot(empty);

  const { shell, win, page } = await world.startOnCommands(DOMAIN);

  // The icon: where the tray's picture differs from the empty tray's.
  const withIcon = path.join(world.output, 'tray-with-the-icon.png');
  const icon = await waitFor(async () => {
    await tray.shot(withIcon);
    return differingBox(empty, withIcon);
  }, { timeout: 15000, what: 'the icon in the tray', last: async () => JSON.stringify(await tray.watcher()) + tray.said.join('') });
  assert.ok(icon.width <= 40 && icon.height <= 32, `one icon's room in the tray: ${JSON.stringify(icon)}`);
  const at = { x: tray.bar.x + icon.x + icon.width / 2, y: tray.bar.y + icon.y + icon.height / 2 };

  // The menu from the icon: its first entry shows the hidden main window.
  await hideMainWindow(world, win);
  await clickScreen(world, at.x, at.y, 3);
  const menu = await tray.waitForWindow('the icon\'s menu');
  await world.x.exec('import', ['-window', 'root', '-crop', `${menu.width}x${menu.height}+${menu.x}+${menu.y}`, '+repage', path.join(world.output, 'tray-menu.png')]);
  // Two entries, "Show ..." above "Quit": the middle of the upper half is the first.
  await tray.settle();
  await clickScreen(world, menu.x + menu.width / 2, menu.y + menu.height / 4);
  const back = await world.mainWindow(shell, { what: 'the menu\'s first entry to show the hidden main window' });
  assert.equal(back.id, win.id, 'the same window comes back');
  await waitFor(async () => (await tray.windows()).length === 0, { what: 'the menu to close' });

  // The tooltip, once without and once with an unread count: this tray writes the title and
  // the count on one line ("<name>: 3 unread items"), so the count makes it wider.
  const tooltipWidth = async (count, name) => {
    const answer = await page.invoke('desktop_set_badge', { count });
    assert.deepEqual([answer.ok, answer.value], [true, null], `desktop_set_badge ${count}`);
    await world.x.exec('xdotool', ['mousemove', '--sync', '0', String(tray.bar.height + 300)]);
    await waitFor(async () => (await tray.windows()).length === 0, { what: 'no tooltip while the pointer is away' });
    await world.x.exec('xdotool', ['mousemove', '--sync', String(Math.round(at.x)), String(Math.round(at.y))]);
    const tip = await tray.waitForWindow(`the tooltip (${name})`);
    await world.x.exec('import', ['-window', 'root', '-crop', `${tip.width}x${tip.height}+${tip.x}+${tip.y}`, '+repage', path.join(world.output, `tray-tooltip-${name.replace(/ /g, '-')}.png`)]);
    return tip.width;
  };
  const plain = await tooltipWidth(0, 'no unread');
  const counted = await tooltipWidth(3, '3 unread');
  assert.ok(counted > plain * 1.5, `the tooltip with the count is wider: ${counted} against ${plain}`);
  assert.ok(shell.running);
});
