// Stand-ins for the desktop's notification server and a dock's launcher-entry listener on a
// test's own session bus: the program desktop-services.py beside this file, run by Debian's
// Python with its GObject bindings. Start it before the shell: the test's bus activates no
// service of its own, and an app looks for the notification server when it first posts.

import { fileURLToPath } from 'node:url';
import { onLines, spawnGroup, stopGroup } from './processes.mjs';
import { waitFor } from './wait.mjs';

const PROGRAM = fileURLToPath(new URL('./desktop-services.py', import.meta.url));
// The system's interpreter, which python3-gi belongs to.
const PYTHON = '/usr/bin/python3';

// Resolves once the notification server owns its name. The result records
//  - `notifications`: every notification ({ via, id, summary, body, actions, ... }): "server"
//    ones from Notify (with app_name, replaces_id, hints, ...), or, where GIO takes the machine
//    for a sandbox and uses the portal (`portal` is then true), "portal" ones from
//    AddNotification, whose id is the app's own; and `closed`: the ids closed by the app;
//  - `updates`: every launcher-entry Update signal ({ sender, path, app_uri, properties });
// and clicks a notification (`click(id)`, ActionInvoked with "default"), asks a launcher entry
// for its state (`query(sender, path)`), and stops (`stop()`).
export async function startDesktopServices({ env, appId }) {
  const child = spawnGroup(PYTHON, [PROGRAM, appId], { env, stdio: ['pipe', 'pipe', 'pipe'] });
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
