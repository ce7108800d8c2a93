// A real panel of status icons on a test's desktop: Debian's status-notifier-watcher (the
// watcher's name on the bus) and gtk-sni-tray-standalone (a StatusNotifierItem host that draws
// the icons in a bar along the top of the screen, opens an item's menu from its dbusmenu and
// shows its tooltip), both from the haskell-status-notifier-item-utils and
// haskell-gtk-sni-tray-utils packages. What the user sees of it is read from the screen.

import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { spawnGroup, stopGroup } from './processes.mjs';
import { waitFor, sleep } from './wait.mjs';

const run = promisify(execFile);
const WATCHER_NAME = 'org.kde.StatusNotifierWatcher';
// The bar's height, and so the icons' size.
export const TRAY_HEIGHT = 32;
const TRAY_CLASS = 'gtk-sni-tray-standalone';

// Starts the watcher and the tray on the display and bus of `env` (the tray at the top right of
// the screen), and resolves once the tray's bar is on the screen. `x` is the display's X11.
// The result: `bar` (the bar's geometry), `shot(file)` (a picture of the bar), `windows()` (the
// tray's other windows on the screen now: its menus and tooltips) and `waitForWindow(what)`
// (the first of them once there is one), `settle()` (a pause for a menu that has just opened
// to take clicks), `watcher()` (the items the watcher holds and whether a host is registered),
// `said` (what the programs wrote to stderr), and `stop()`.
export async function startStatusTray({ env, x, log = () => {} }) {
  const children = [];
  const said = [];
  const start = (program, args) => {
    const child = spawnGroup(program, args, { env, stdio: ['ignore', 'ignore', 'pipe'] });
    const at = said.push(`${program}: `) - 1;
    child.stderr.on('data', (d) => (said[at] += d));
    children.push(child);
    return child;
  };
  const tray = {
    said,
    stop: async () => {
      for (const child of children.reverse()) await stopGroup(child);
    }
  };
  try {
    start('status-notifier-watcher', []);
    await waitFor(async () => {
      const { stdout } = await run('dbus-send', ['--session', '--print-reply', '--dest=org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus.NameHasOwner', `string:${WATCHER_NAME}`], { env });
      return /boolean true/.test(stdout);
    }, { timeout: 15000, what: 'the watcher to own its name', last: () => said.join('') });
    start(TRAY_CLASS, ['--top', '--end', '--size', String(TRAY_HEIGHT)]);
    tray.bar = await waitFor(async () => {
      const bars = (await trayWindows(x)).filter((w) => w.width >= 200 && w.height === TRAY_HEIGHT);
      return bars[0] ?? null;
    }, { timeout: 15000, what: 'the tray bar on the screen', last: () => said.join('') });
  } catch (error) {
    await tray.stop();
    throw error;
  }
  log(`tray bar ${JSON.stringify(tray.bar)}`);
  tray.shot = (file) => x.exec('import', ['-window', 'root', '-crop', `${tray.bar.width}x${tray.bar.height}+${tray.bar.x}+${tray.bar.y}`, '+repage', file]);
  // The tray's windows other than its bar (menus, tooltips), viewable now.
  tray.windows = async () => (await trayWindows(x)).filter((w) => w.id !== tray.bar.id);
  // Waits for a new window of the tray (a menu or a tooltip) and gives it.
  tray.waitForWindow = (what, { timeout = 10000 } = {}) =>
    waitFor(async () => (await tray.windows())[0] ?? null, { timeout, what, last: () => said.join('') });
  tray.settle = () => sleep(300);
  // What the watcher holds: the items registered and whether a host is.
  tray.watcher = async () => {
    const property = async (name) => {
      const { stdout } = await run('dbus-send', ['--session', '--print-reply', `--dest=${WATCHER_NAME}`, '/StatusNotifierWatcher', 'org.freedesktop.DBus.Properties.Get', `string:${WATCHER_NAME}`, `string:${name}`], { env });
      return stdout.replace(/\s+/g, ' ').replace(/^.*?variant/, '').trim();
    };
    return { items: await property('RegisteredStatusNotifierItems'), host: await property('IsStatusNotifierHostRegistered') };
  };
  return tray;
}

// The X server hands each client its own range of window ids: the bits above this mask.
const CLIENT_ID_MASK = ~0x1fffff;

// The tray's viewable top-level windows with their geometry. Its bar carries its class; its
// menus and tooltips (override-redirect windows without a class) are told by the range of ids
// the X server gave the tray's connection.
async function trayWindows(x) {
  const all = await x.topLevels();
  const own = all.filter((w) => w.wmClass.includes(TRAY_CLASS));
  const clients = new Set(own.map((w) => w.id & CLIENT_ID_MASK));
  const found = [];
  for (const w of all) {
    if (!clients.has(w.id & CLIENT_ID_MASK)) continue;
    const info = await x.info(w.id).catch(() => null);
    if (info?.viewable && info.width > 12 && info.height > 12) found.push(info);
  }
  return found;
}
