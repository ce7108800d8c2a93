// A stand-in for the desktop's settings portal on a test's own session bus: the program
// settings-portal.py beside this file, run by Debian's Python with its GObject bindings.

import { spawn } from 'node:child_process';
import { appendFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const PROGRAM = path.join(path.dirname(fileURLToPath(import.meta.url)), 'settings-portal.py');
// The system's interpreter, which python3-gi belongs to; a python3 found first on PATH (a
// virtual environment, pyenv) may not have it.
const PYTHON = '/usr/bin/python3';

// Starts the portal on the bus in `env.DBUS_SESSION_BUS_ADDRESS` and resolves once it owns
// its name. `readOne: false` makes it a portal from before ReadOne, which has only Read.
// The result records the reads it served (`calls`: "ReadOne org.freedesktop.appearance
// color-scheme") and changes the colour scheme with a SettingChanged signal (`change(n)`).
export async function startSettingsPortal({ env, colorScheme, readOne = true, timeout = 10000 }) {
  const args = [PROGRAM, String(colorScheme), ...(readOne ? [] : ['--without-read-one'])];
  const child = spawn(PYTHON, args, { env, stdio: ['pipe', 'pipe', 'pipe'], detached: true });
  // Recorded like every process the suite starts, so a crashed test's portal is stopped too.
  if (process.env.TM_E2E_PIDFILE) await appendFile(process.env.TM_E2E_PIDFILE, `${child.pid}\n`);

  const portal = { calls: [], changes: [], stderr: '' };
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  child.stderr.on('data', (d) => { portal.stderr += d; });
  let buffered = '';
  let onReady;
  const ready = new Promise((resolve) => { onReady = resolve; });
  child.stdout.on('data', (d) => {
    buffered += d;
    let end;
    while ((end = buffered.indexOf('\n')) !== -1) {
      const line = buffered.slice(0, end);
      buffered = buffered.slice(end + 1);
      if (line === 'ready') onReady();
      else if (line.startsWith('call ')) portal.calls.push(line.slice(5));
      else if (line.startsWith('changed ')) portal.changes.push(Number(line.slice(8)));
    }
  });

  let timer;
  const outcome = await Promise.race([
    ready.then(() => 'ready'),
    exited,
    new Promise((resolve) => { timer = setTimeout(() => resolve('timeout'), timeout); })
  ]);
  clearTimeout(timer);
  if (outcome !== 'ready') {
    child.kill('SIGKILL');
    throw new Error(`the settings portal did not start (${JSON.stringify(outcome)}): ${portal.stderr}`);
  }

  // Resolves once the portal has sent the signal.
  portal.change = async (colorScheme) => {
    const before = portal.changes.length;
    child.stdin.write(`${colorScheme}\n`);
    while (portal.changes.length === before) {
      if (child.exitCode !== null) throw new Error(`the settings portal exited: ${portal.stderr}`);
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  };
  // End of input makes it leave the bus and exit.
  portal.stop = async () => {
    if (child.exitCode !== null || child.signalCode !== null) return;
    child.stdin.end();
    let kill;
    await Promise.race([exited, new Promise((resolve) => { kill = setTimeout(resolve, 3000); })]);
    clearTimeout(kill);
    if (child.exitCode === null && child.signalCode === null) {
      child.kill('SIGKILL');
      await exited;
    }
  };
  return portal;
}
