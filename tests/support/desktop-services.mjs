// Stand-ins for the desktop's notification server and a dock's launcher-entry listener on a
// test's own session bus: the program desktop-services.py beside this file, run by Debian's
// Python with its GObject bindings. Start it before the shell: the test's bus activates no
// service of its own, and an app looks for the notification server when it first posts.

import { execFile } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { onLines, spawnGroup, stopGroup } from './processes.mjs';
import { waitFor } from './wait.mjs';

const PROGRAM = fileURLToPath(new URL('./desktop-services.py', import.meta.url));
// The system's interpreter, which python3-gi belongs to.
const PYTHON = '/usr/bin/python3';
const execFileAsync = promisify(execFile);

// Resolves once the notification server owns its name. The result records
//  - `notifications`: every notification ({ via, id, summary, body, actions, ... }): "server"
//    ones from Notify (with app_name, replaces_id, hints, ...), or, where GIO takes the machine
//    for a sandbox and uses the portal (`portal` is then true), "portal" ones from
//    AddNotification, whose id is the app's own; and `closed`: the ids closed by the app;
//  - `updates`: every launcher-entry Update signal ({ sender, path, app_uri, properties });
// and clicks a notification (`click(id)`, ActionInvoked with "default"), asks a launcher entry
// for its state (`query(sender, path)`), and stops (`stop()`). `capabilities`: what the
// notification server announces (GetCapabilities), by default "actions" and "body".
export async function startDesktopServices({ env, appId, capabilities = [] }) {
  const child = spawnGroup(PYTHON, [PROGRAM, appId, ...capabilities], { env, stdio: ['pipe', 'pipe', 'pipe'] });
  const services = { notifications: [], closed: [], clicks: [], updates: [], ready: false, portal: false, stderr: '' };
  const answers = new Map();
  child.stderr.on('data', (d) => (services.stderr += d));
  onLines(child.stdout, (line) => {
    const event = JSON.parse(line);
    if (event.event === 'ready') Object.assign(services, { ready: true, portal: event.portal });
    else if (event.event === 'notify') services.notifications.push({ ...event, time: Date.now() });
    else if (event.event === 'close') services.closed.push(event.id);
    else if (event.event === 'invoked') services.clicks.push(event);
    else if (event.event === 'update') services.updates.push({ ...event, time: Date.now() });
    else if (event.event === 'answer') answers.set(event.tag, event);
  });
  const running = () => {
    if (child.exitCode !== null || child.signalCode !== null) {
      throw new Error(`the desktop services stand-in exited: ${services.stderr}`);
    }
  };
  const order = (message) => child.stdin.write(`${JSON.stringify(message)}\n`);

  services.stop = () => stopGroup(child);
  try {
    await waitFor(() => (running(), services.ready), {
      timeout: 10000,
      what: 'the notification server to own its name',
      last: () => services.stderr
    });
  } catch (error) {
    await services.stop();
    throw error;
  }

  // The user clicks the notification (its default action unless another is named).
  services.click = async (id, action = 'default') => {
    const sent = services.clicks.length;
    order({ click: id, action });
    await waitFor(() => (running(), services.clicks.length > sent), { what: `the click on notification ${id}` });
  };

  let tags = 0;
  // What the launcher entry at sender/path says it shows: { app_uri, properties } or { error }.
  services.query = async (sender, path) => {
    const tag = `q${++tags}`;
    order({ query: tag, sender, path });
    return waitFor(() => (running(), answers.get(tag)), { what: `the answer to Query on ${sender} ${path}` });
  };

  services.waitForNotifications = (count, { timeout = 10000 } = {}) =>
    waitFor(() => (services.notifications.length >= count ? services.notifications.slice(0, count) : null), {
      timeout,
      what: `${count} notification(s)`,
      last: () => services.notifications.map((n) => n.summary)
    });

  services.waitForUpdates = (count, { timeout = 10000 } = {}) =>
    waitFor(() => (services.updates.length >= count ? services.updates.slice(0, count) : null), {
      timeout,
      what: `${count} launcher-entry update(s)`,
      last: () => services.updates.map((u) => u.properties)
    });
  return services;
}

// What Pango (which dunst draws with) makes of markup: its text, or null when it is no markup.
const PANGO_TEXT = `
import json, sys
import gi
gi.require_version("Pango", "1.0")
from gi.repository import GLib, Pango
try:
    print(json.dumps(Pango.parse_markup(sys.argv[1], -1, "\\0")[2]))
except GLib.Error:
    print("null")
`;

// Debian's dunst, a real notification server that reads bodies as markup, on the bus and display
// of `env`. Resolves once it owns its name. `displayed()` counts the bubbles on the screen,
// `click()` clicks the newest one (its default action), `shown()` gives the notifications it has
// had, newest first, as its history keeps them ({ summary, body, message, text }: `message` is the
// markup it draws, `text` what Pango makes of it, null when the markup does not parse); `said` is
// what it wrote to stderr (its markup warnings among it).
export async function startDunst({ env }) {
  const child = spawnGroup('dunst', [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  const server = { said: '' };
  child.stderr.on('data', (d) => (server.said += d));
  server.stop = () => stopGroup(child);
  const dunstctl = async (...args) => {
    const { stdout } = await execFileAsync('dunstctl', args, { env });
    return stdout;
  };
  try {
    await waitFor(async () => {
      if (child.exitCode !== null || child.signalCode !== null) throw new Error(`dunst exited: ${server.said}`);
      return dunstctl('is-paused').then(() => true, () => false);
    }, { timeout: 10000, what: 'dunst to own its name', last: () => server.said });
  } catch (error) {
    await server.stop();
    throw error;
  }
  // How many notifications are on the screen now.
  server.displayed = async () => Number((await dunstctl('count', 'displayed')).trim());
  // The user clicks the newest notification on the screen: dunst invokes its default action.
  server.click = () => dunstctl('action', '0');
  // dunst keeps a notification in its history once it is closed.
  server.shown = async () => {
    await dunstctl('close-all');
    const history = JSON.parse(await dunstctl('history'));
    const shown = history.data[0].map((n) => ({ summary: n.summary.data, body: n.body.data, message: n.message.data }));
    for (const n of shown) {
      const { stdout } = await execFileAsync(PYTHON, ['-c', PANGO_TEXT, n.message]);
      n.text = JSON.parse(stdout);
    }
    return shown;
  };
  return server;
}
