// The main window as a screen reader and the keyboard meet it, through the desktop's real
// accessibility bus: the overlaid window controls and the menu button are named buttons, the
// keyboard reaches them from the page and presses them, their accessible actions press them,
// and the page's own content is part of the window's tree.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { TestWorld } from '../support/world.mjs';
import { findNodes } from '../support/accessibility.mjs';
import { waitFor } from '../support/wait.mjs';

// What the buttons are called: the names GTK's own window controls give them, and the menu
// button's as GNOME apps call theirs.
const BUTTONS = ['Close', 'Minimize', 'Maximize', 'Main Menu'];
const TOP_MENUS = ['Tallowmere', 'File', 'Help'];
// A plain button's role as a screen reader reads it: "push button" until at-spi2-core 2.56,
// "button" from then on.
const PUSH_BUTTON = '(push )?button';
// Any button that presses (the menu button is a push button with GTK 4.8, a toggle with 4.18).
const ANY_BUTTON = '(push |toggle )?button';
const roleIs = (pattern) => (n) => new RegExp(`^${pattern}$`).test(n.role);

// The shell's application on the bus, once its tree holds what `ready` asks for.
async function shellTree(world, shell, ready, what) {
  let last = null;
  return waitFor(
    async () => {
      const tree = await world.accessibilityTree();
      last = tree.applications.map((a) => `${a.name} (pid ${a.pid})`);
      const app = tree.applications.find((a) => a.pid === shell.pid);
      return app && ready(app) ? app : null;
    },
    { timeout: 30000, what, last: () => last }
  );
}

const named = (app, name) => findNodes(app, (n) => n.name === name);
const hasControls = (app) => BUTTONS.every((name) => named(app, name).length > 0);

test('the window controls and the menu button are named buttons with a press action', { timeout: 90000 }, async (t) => {
  const world = await TestWorld.create(t, { accessibility: true });
  const { shell } = await world.startOnSignIn();
  const app = await shellTree(world, shell, hasControls, 'the window controls on the accessibility bus').catch(async (error) => {
    const app = (await world.accessibilityTree()).applications.find((a) => a.pid === shell.pid);
    const buttons = app ? findNodes(app, (n) => /button/.test(n.role)).map((n) => `${n.role} "${n.name}"`) : [];
    throw new Error(`${error.message}; the shell's buttons: ${JSON.stringify(buttons)}`);
  });
  for (const name of BUTTONS) {
    const nodes = named(app, name);
    // What the user reaches: a button that takes the focus and has a press action.
    const pressable = nodes.filter((n) => roleIs(ANY_BUTTON)(n) && n.states.includes('focusable') && n.actions.includes('click'));
    assert.equal(pressable.length, 1, `one focusable button named ${name} with a press action: ${JSON.stringify(nodes)}`);
  }
});

const maximized = async (world, win) => (await world.x.wmState(win.id)).includes('_NET_WM_STATE_MAXIMIZED_HORZ');
const minimized = async (world, win) => (await world.x.wmState(win.id)).includes('_NET_WM_STATE_HIDDEN');
// The open menus as a screen reader meets them: a menu named after the button, holding the top
// menus as menu items (GTK 4.8 gives no node but the window the "showing" state, and a closed
// menu leaves the tree), below the button, which says it is expanded; every item reads its label.
const openMenus = async (world, shell) => {
  const app = (await world.accessibilityTree()).applications.find((a) => a.pid === shell.pid);
  const menus = findNodes(app ?? {}, (n) => n.role === 'menu');
  const items = (menu) => findNodes(menu, (n) => n.role === 'menu item').map((n) => n.name);
  const button = findNodes(app ?? {}, (n) => n.name === 'Main Menu' && n.children.some((c) => menus.includes(c)));
  return { menus: menus.map((m) => ({ name: m.name, items: items(m) })), expanded: button.some((b) => b.states.includes('expanded')) };
};
const menusShown = async (world, shell) => {
  const { menus, expanded } = await openMenus(world, shell);
  return expanded && menus.some((m) => m.name === 'Main Menu' && TOP_MENUS.every((name) => m.items.includes(name)))
    && menus.every((m) => m.items.every((name) => name !== ''));
};

// The keyboard: F6 takes the focus from the page to the controls, Tab goes on among them until
// the button has it; then Space or Return.
async function pressWithKeys(world, win, name, key) {
  const seen = [];
  await waitFor(
    async () => {
      const focused = await world.focusedNode();
      seen.push(focused ? `${focused.role} "${focused.name}"` : 'nothing');
      if (focused?.name === name) return true;
      await world.x.key(win.id, [...BUTTONS, 'Restore'].includes(focused?.name) ? 'Tab' : 'F6');
      return false;
    },
    { timeout: 40000, interval: 100, what: `the focus on ${name} by F6 and Tab`, last: () => seen.slice(-12) }
  );
  await world.x.key(win.id, key);
}

const WAYS = [
  { way: 'the keyboard', press: (world, win, name, key) => pressWithKeys(world, win, name, key) },
  {
    way: 'the accessible action',
    press: async (world, win, name) => {
      const outcome = await world.accessibleAction(ANY_BUTTON, name, 'click');
      assert.ok(outcome.done, `the action of ${name}: ${JSON.stringify(outcome)}`);
    }
  }
];

for (const { way, press } of WAYS) {
  test(`${way} presses Maximize, Main Menu and Minimize`, { timeout: 150000 }, async (t) => {
    const world = await TestWorld.create(t, { accessibility: true });
    const { shell, win } = await world.startOnSignIn();
    await shellTree(world, shell, hasControls, 'the window controls on the accessibility bus');
    await world.x.activate(win.id);

    await press(world, win, 'Maximize', 'Return');
    await waitFor(() => maximized(world, win), { what: 'the window maximized', last: () => world.x.wmState(win.id) });
    // The button now puts the window back, and says so.
    await shellTree(world, shell, (app) => named(app, 'Restore').length === 1 && named(app, 'Maximize').length === 0,
      'the maximize button named Restore while the window is maximized');

    await press(world, win, 'Main Menu', 'space');
    await waitFor(() => menusShown(world, shell), { what: `the menus (${TOP_MENUS}) shown in a menu named Main Menu`, last: () => openMenus(world, shell) });
    await world.x.key(win.id, 'Escape');
    await waitFor(async () => (await openMenus(world, shell)).menus.length === 0, { what: 'the menus closed by Escape', last: () => openMenus(world, shell) });

    await press(world, win, 'Minimize', 'space');
    await waitFor(() => minimized(world, win), { what: 'the window minimized', last: () => world.x.wmState(win.id) });
  });
}

// The page's tree lives in the web process; the engine hands it to GTK's accessible tree only
// where GTK can take another process's nodes (GTK 4.14 with WebKitGTK 2.44 or later). With an
// older GTK the web process is connected to the accessibility bus (with or without its
// sandbox), yet the web view has no children and no application on the bus holds the page:
// there is nothing the shell can hand a screen reader.
const modversion = (name) => execFileSync('pkg-config', ['--modversion', name], { encoding: 'utf8' }).trim();
const gtkVersion = modversion('gtk4');
const webkitVersion = modversion('webkitgtk-6.0');
const pageTreeMissing = versionBelow(gtkVersion, [4, 14]) || versionBelow(webkitVersion, [2, 44])
  ? `GTK ${gtkVersion} with WebKitGTK ${webkitVersion}: the page's accessibility tree reaches the window only from GTK 4.14 with WebKitGTK 2.44`
  : false;

function versionBelow(version, [major, minor]) {
  const [a, b] = version.split('.').map(Number);
  return a < major || (a === major && b < minor);
}

test("the page's heading and button are in the window's tree", { timeout: 90000, skip: pageTreeMissing }, async (t) => {
  const world = await TestWorld.create(t, { accessibility: true });
  const { shell } = await world.startOnSignIn();
  const heading = (n) => n.role === 'heading' && (n.name === 'Sign in' || n.text === 'Sign in');
  const button = (n) => roleIs(PUSH_BUTTON)(n) && n.name === 'Continue';
  const app = await shellTree(world, shell, (a) => findNodes(a, heading).length && findNodes(a, button).length,
    "the sign-in page's heading and button under the shell's window").catch(async (error) => {
    const tree = await world.accessibilityTree();
    const elsewhere = tree.applications
      .filter((a) => findNodes(a, heading).length)
      .map((a) => `${a.name} (pid ${a.pid})`);
    throw new Error(`${error.message}; the heading is in: ${JSON.stringify(elsewhere)}`);
  });
  const windows = app.children.filter((w) => findNodes(w, heading).length && findNodes(w, button).length);
  assert.equal(windows.length, 1, 'one window holds the page');
  assert.match(windows[0].role, /frame|window/, `the page is under a window: ${windows[0].role}`);
});
