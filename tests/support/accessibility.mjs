// The desktop's accessibility bus, as a screen reader finds it: Debian's at-spi-bus-launcher on
// a test's session bus (it starts the accessibility bus and, through it, at-spi2-registryd),
// and what the applications on it show, read through accessibility-tree.py beside this file.

import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { fileURLToPath } from 'node:url';
import { spawnGroup, stopGroup } from './processes.mjs';
import { waitFor } from './wait.mjs';

const run = promisify(execFile);
const LAUNCHER = '/usr/libexec/at-spi-bus-launcher';
const PROGRAM = fileURLToPath(new URL('./accessibility-tree.py', import.meta.url));
// The system's interpreter, which python3-pyatspi belongs to.
const PYTHON = '/usr/bin/python3';

// Starts the accessibility bus for the session bus in `env` and resolves with its address
// once the launcher gives it; stop() ends both. The address goes to every program of the test
// (AT_SPI_BUS_ADDRESS), so none of them looks for a bus elsewhere (the X root window keeps the
// address of the last launcher on the display).
export async function startAccessibilityBus({ env }) {
  const child = spawnGroup(LAUNCHER, ['--launch-immediately', '--a11y=1'], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  const stop = () => stopGroup(child);
  try {
    const address = await waitFor(
      async () => {
        if (child.exitCode !== null || child.signalCode !== null) throw new Error(`at-spi-bus-launcher exited: ${stderr}`);
        const { stdout } = await run('dbus-send', ['--session', '--print-reply=literal', '--dest=org.a11y.Bus', '/org/a11y/bus', 'org.a11y.Bus.GetAddress'], { env }).catch(() => ({ stdout: '' }));
        return stdout.trim() || null;
      },
      { timeout: 15000, what: 'the accessibility bus', last: () => stderr }
    );
    return { address, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}

async function helper(env, args) {
  const { stdout } = await run(PYTHON, [PROGRAM, ...args], { env, maxBuffer: 64 * 1024 * 1024, timeout: 60000 });
  return JSON.parse(stdout);
}

// The applications on the bus with their trees: { name, role, states, actions, text?, children }.
export function accessibilityTree(env) {
  return helper(env, ['dump']);
}

// The node with the keyboard focus ({ name, role, states, actions }), or null.
export function focusedNode(env) {
  return helper(env, ['focused']);
}

// Runs the action of the first node with that name whose role matches `role`, a regular
// expression matched in full (role names differ between at-spi2-core releases): { done, why? }.
export function accessibleAction(env, role, name, action) {
  return helper(env, ['act', role, name, action]);
}

// Every node of a tree (or of every application) satisfying `match`, depth first.
export function findNodes(tree, match) {
  const found = [];
  const visit = (node) => {
    if (match(node)) found.push(node);
    for (const child of node.children ?? []) visit(child);
  };
  for (const root of tree.applications ?? [tree]) visit(root);
  return found;
}
