// A panel that shows status icons, on a test's own session bus: the program
// status-notifier-host.py beside this file (Debian's Python with its GObject bindings). It owns
// the watcher's name, so an app finds it whether it starts before or after the app.

import { fileURLToPath } from 'node:url';
import { onLines, spawnGroup, stopGroup } from './processes.mjs';
import { waitFor } from './wait.mjs';

const PROGRAM = fileURLToPath(new URL('./status-notifier-host.py', import.meta.url));
const PYTHON = '/usr/bin/python3';

// Resolves once the watcher owns its name. `host: false` starts it without a host (as a
// session where the panel has not come up yet) until `addHost()`. The result records
// `registrations` ({ service, sender, name, path }), `items` (what the panel read of each item
// when it registered: { name, properties, menu: { revision, items: [{ id, label, ... }] } }),
// `tooltips` (each tooltip re-read after the item said it changed), `layouts`, `gone` (items
// whose owner left the bus); and clicks a menu item by its label (`click(label)`, the dbusmenu
// Event "clicked") or the icon (`activate()`).
export async function startStatusNotifierHost({ env, host = true }) {
  const child = spawnGroup(PYTHON, [PROGRAM, ...(host ? [] : ['--no-host'])], { env, stdio: ['pipe', 'pipe', 'pipe'] });
  const panel = { registrations: [], items: [], tooltips: [], layouts: [], clicks: [], activations: [], gone: [], ready: false, stderr: '' };
  child.stderr.on('data', (d) => (panel.stderr += d));
  onLines(child.stdout, (line) => {
    const event = JSON.parse(line);
    const list = {
      registered: panel.registrations,
      item: panel.items,
      tooltip: panel.tooltips,
      layout: panel.layouts,
      clicked: panel.clicks,
      activated: panel.activations,
      gone: panel.gone
    }[event.event];
    if (event.event === 'ready') panel.ready = true;
    else if (list) list.push({ ...event, time: Date.now() });
  });
  const running = () => {
    if (child.exitCode !== null || child.signalCode !== null) {
      throw new Error(`the status notifier host stand-in exited: ${panel.stderr}`);
    }
  };
  const order = (message) => child.stdin.write(`${JSON.stringify(message)}\n`);
  panel.stop = () => stopGroup(child);
  try {
    await waitFor(() => (running(), panel.ready), { timeout: 10000, what: 'the watcher to own its name', last: () => panel.stderr });
  } catch (error) {
    await panel.stop();
    throw error;
  }

  panel.waitForItem = ({ timeout = 15000 } = {}) =>
    waitFor(() => (running(), panel.items.at(-1)), { timeout, what: 'an item to register and be read', last: () => panel.stderr });

  // The user opens the item's menu and chooses the entry with this label.
  panel.click = async (label) => {
    const item = await panel.waitForItem();
    const entry = item.menu.items.find((i) => i.label === label);
    if (!entry) throw new Error(`no menu entry "${label}" in ${JSON.stringify(item.menu.items)}`);
    const sent = panel.clicks.length;
    order({ click: entry.id });
    return waitFor(() => (running(), panel.clicks.length > sent ? panel.clicks.at(-1) : null), { what: `the click on "${label}"` });
  };

  panel.activate = async () => {
    const sent = panel.activations.length;
    order({ activate: true });
    return waitFor(() => (running(), panel.activations.length > sent ? panel.activations.at(-1) : null), { what: 'the click on the icon' });
  };

  panel.addHost = () => order({ host: true });
  return panel;
}
