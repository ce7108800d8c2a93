// The menus from the keyboard, as a screen reader and the page meet them: Left and Escape in a
// submenu go back one level, Escape in the top menu closes the menus and what the user types
// next reaches the page; the Window menu says Maximize, or Restore once the window is
// maximized.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { TestWorld } from '../support/world.mjs';
import { findNodes } from '../support/accessibility.mjs';
import { buildSettings } from '../support/build-settings.mjs';
import { waitFor } from '../support/wait.mjs';

const DOMAIN = buildSettings().serviceDomain;
const TOP_MENUS = ['Tallowmere', 'File', 'Edit', 'View', 'Go', 'Window', 'Help'];

// A menu's own items, without those of the submenus inside it.
function ownItems(menu) {
  const items = [];
  const walk = (node) => {
    for (const child of node.children ?? []) {
      if (child.role === 'menu') continue;
      if (child.role === 'menu item') items.push(child.name);
      walk(child);
    }
  };
  walk(menu);
  return items;
}

// The open menus, each as the names of its items.
async function openMenus(world, shell) {
  const app = (await world.accessibilityTree()).applications.find((a) => a.pid === shell.pid);
  return findNodes(app ?? {}, (n) => n.role === 'menu').map(ownItems);
}

async function waitForMenus(world, shell, accept, what) {
  return waitFor(async () => {
    const menus = await openMenus(world, shell);
    return accept(menus) ? menus : null;
  }, { timeout: 20000, what, last: () => openMenus(world, shell) });
}

const isTop = (items) => TOP_MENUS.every((name) => items.includes(name));
const onlyTop = (menus) => menus.length === 1 && isTop(menus[0]);
const windowMenuOpen = (menus) => menus.length === 2 && menus.some(isTop) && menus.some((m) => m.includes('Minimize'));

// Keys to whatever has the keyboard now, without bringing a window forward (which would close
// the menus).
const press = (world, keys) => world.x.exec('xdotool', ['key', '--clearmodifiers', ...keys]);

// F10, then down to Window and into it with Right.
async function openWindowMenu(world, shell, win) {
  await world.x.key(win.id, 'F10');
  await waitForMenus(world, shell, onlyTop, 'the top menu open on F10');
  const down = TOP_MENUS.indexOf('Window');
  await press(world, [...Array(down).fill('Down'), 'Right']);
  return waitForMenus(world, shell, windowMenuOpen, 'the Window menu open beside the top menu');
}

const windowItems = (menus) => menus.find((m) => m.includes('Minimize'));

test('menus from the keyboard: Left and Escape go back one level, and closing gives the page the keyboard', { timeout: 150000 }, async (t) => {
  const world = await TestWorld.create(t, { accessibility: true });
  const { shell, win, page } = await world.startOnCommands(DOMAIN);
  const typed = await page.run(`window.__typed = ''; addEventListener('keydown', (e) => { window.__typed += e.key; }); return true;`);
  assert.ok(typed.ok, JSON.stringify(typed));

  const menus = await openWindowMenu(world, shell, win);
  assert.deepEqual(windowItems(menus), ['Minimize', 'Maximize'], 'a normal window is offered Maximize, not Zoom');

  for (const key of ['Left', 'Escape']) {
    await press(world, [key]);
    await waitForMenus(world, shell, onlyTop, `the top menu alone still open after ${key} in the Window menu`);
    await press(world, ['Right']);
    await waitForMenus(world, shell, windowMenuOpen, `the Window menu open again after ${key}`);
    await press(world, [key]);
    await waitForMenus(world, shell, onlyTop, `the top menu alone again after ${key}`);
    await press(world, ['Escape']);
    await waitForMenus(world, shell, (m) => m.length === 0, 'the menus closed by Escape in the top menu');

    await page.run(`window.__typed = ''; return true;`);
    await press(world, ['x']);
    const seen = await waitFor(async () => {
      const answer = await page.run('return window.__typed;');
      return answer.ok && answer.value === 'x' ? answer.value : null;
    }, { timeout: 10000, what: 'the key typed after the menus closed to reach the page', last: async () => (await page.run('return window.__typed;')).value });
    assert.equal(seen, 'x');
    if (key === 'Left') {
      await world.x.key(win.id, 'F10');
      await waitForMenus(world, shell, onlyTop, 'the top menu open on F10 again');
      await press(world, [...Array(TOP_MENUS.indexOf('Window')).fill('Down'), 'Right']);
      await waitForMenus(world, shell, windowMenuOpen, 'the Window menu open again');
    }
  }
});

test('the Window menu offers Restore for a maximized window', { timeout: 120000 }, async (t) => {
  const world = await TestWorld.create(t, { accessibility: true });
  const { shell, win } = await world.startOnSignIn();
  await world.x.exec('wmctrl', ['-i', '-r', `0x${win.id.toString(16)}`, '-b', 'add,maximized_vert,maximized_horz']);
  await waitFor(async () => (await world.x.wmState(win.id)).includes('_NET_WM_STATE_MAXIMIZED_HORZ'), { what: 'the window maximized' });
  const menus = await openWindowMenu(world, shell, win);
  assert.deepEqual(windowItems(menus), ['Minimize', 'Restore'], 'a maximized window is offered Restore');
  // Restore puts the window back.
  const outcome = await world.accessibleAction('menu item', 'Restore', 'click');
  assert.ok(outcome.done, `the action of Restore: ${JSON.stringify(outcome)}`);
  await waitFor(async () => !(await world.x.wmState(win.id)).includes('_NET_WM_STATE_MAXIMIZED_HORZ'), { what: 'the window restored by Restore' });
});
