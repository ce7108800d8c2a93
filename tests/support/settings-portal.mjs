// A stand-in for the desktop's settings portal on a test's own session bus: the program
// settings-portal.py beside this file, run by Debian's Python with its GObject bindings.

import { fileURLToPath } from 'node:url';
import { onLines, spawnGroup, stopGroup } from './processes.mjs';
import { waitFor } from './wait.mjs';

const PROGRAM = fileURLToPath(new URL('./settings-portal.py', import.meta.url));
// The system's interpreter, which python3-gi belongs to; a python3 found first on PATH (a
// virtual environment, pyenv) may not have it.
const PYTHON = '/usr/bin/python3';

// Starts the portal on the bus in `env.DBUS_SESSION_BUS_ADDRESS` and resolves once it owns
// its name. `readOne: false` makes it a portal from before ReadOne, which has only Read.
// The result records the reads it served (`calls`: "ReadOne org.freedesktop.appearance
// color-scheme"), changes the colour scheme with a SettingChanged signal (`change(n)`), and
// stops (`stop()`).
export async function startSettingsPortal({ env, colorScheme, readOne = true }) {
  const args = [PROGRAM, String(colorScheme), ...(readOne ? [] : ['--without-read-one'])];
  const child = spawnGroup(PYTHON, args, { env, stdio: ['pipe', 'pipe', 'pipe'] });
  const portal = { calls: [], changes: [], ready: false, stderr: '' };
  child.stderr.on('data', (d) => (portal.stderr += d));
  onLines(child.stdout, (line) => {
    if (line === 'ready') portal.ready = true;
    else if (line.startsWith('call ')) portal.calls.push(line.slice('call '.length));
    else if (line.startsWith('changed ')) portal.changes.push(Number(line.slice('changed '.length)));
  });
  const running = () => {
    if (child.exitCode !== null || child.signalCode !== null) {
      throw new Error(`the settings portal exited: ${portal.stderr}`);
    }
  };

  portal.stop = () => stopGroup(child);
  try {
    await waitFor(() => (running(), portal.ready), { timeout: 10000, what: 'the settings portal to own its name', last: () => portal.stderr });
  } catch (error) {
    await portal.stop();
    throw error;
  }
  // Resolves once the portal has sent the signal.
  portal.change = async (scheme) => {
    const sent = portal.changes.length;
    child.stdin.write(`${scheme}\n`);
    await waitFor(() => (running(), portal.changes.length > sent), { what: `the portal to signal color-scheme ${scheme}` });
  };
  return portal;
}
