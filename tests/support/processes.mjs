// Starting and stopping the processes the harness runs (virtual displays, window managers,
// buses, the shell, browsers).  Each gets a process group of its own, so that whatever it
// starts in turn (WebKit's processes, a bus's services) stops with it, and its group id is
// written to the runner's pid file (TM_TEST_PIDFILE), so that the runner can still stop it
// after a test process died without cleaning up.

import { spawn } from 'node:child_process';
import { appendFileSync, existsSync, readFileSync } from 'node:fs';
import { sleep, waitFor } from './wait.mjs';

export const PIDFILE_VARIABLE = 'TM_TEST_PIDFILE';

export function spawnGroup(command, args, options = {}) {
  const child = spawn(command, args, { ...options, detached: true });
  const file = process.env[PIDFILE_VARIABLE];
  if (file && child.pid) appendFileSync(file, `${child.pid}\n`);
  return child;
}

// SIGTERM to the group, then SIGKILL when it has not exited within the grace period.
export async function stopGroup(child, grace = 3000) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  try {
    process.kill(-child.pid, 'SIGTERM');
  } catch {
    return;
  }
  const timer = sleep(grace).then(() => 'timeout');
  if ((await Promise.race([exited, timer])) === 'timeout') {
    try {
      process.kill(-child.pid, 'SIGKILL');
    } catch {
      // Its process group ended meanwhile.
    }
    await exited;
  }
}

// Kills every group recorded in a pid file; those already gone are passed over.
export function killRecordedGroups(file) {
  if (!existsSync(file)) return;
  for (const pid of readFileSync(file, 'utf8').split('\n').filter(Boolean).map(Number)) {
    try {
      process.kill(-pid, 'SIGKILL');
    } catch {
      // That group has ended already.
    }
  }
}

// The sender of commands to a helper process that takes one command a line and answers each
// with a line, "ok" when it is done: one command at a time, each answered before the next goes,
// and any other answer is thrown. `answers` is the list the helper's lines go to; `check` throws
// when the helper is gone.
export function commandSender(helper, answers, check) {
  let queue = Promise.resolve();
  return (command) => {
    const sent = queue.then(async () => {
      const before = answers.length;
      helper.stdin.write(`${command}\n`);
      await waitFor(() => (check(), answers.length > before), { timeout: 10000, what: `"${command}" to be done` });
      const answer = answers.shift();
      if (answer !== 'ok') throw new Error(`${command}: ${answer}`);
    });
    queue = sent.catch(() => {});
    return sent;
  };
}

// The pointer of a compositor whose input helper takes "motion X Y" and "button CODE 0|1"
// through `send` (commandSender): move, press or release the left button, and click.
export function helperPointer(send) {
  const LEFT_BUTTON = 272; // BTN_LEFT
  const pointer = {
    move: (x, y) => send(`motion ${x} ${y}`),
    button: (pressed) => send(`button ${LEFT_BUTTON} ${pressed ? 1 : 0}`),
    // The pointer comes from a pixel away, as a hand would, and clicks.
    async click(x, y) {
      await pointer.move(x + 1, y + 1);
      await sleep(50);
      await pointer.move(x, y);
      await sleep(50);
      await pointer.button(true);
      await sleep(50);
      await pointer.button(false);
    }
  };
  return pointer;
}

// Calls `handle` with each whole line the stream writes, without its line end.
export function onLines(stream, handle) {
  let buffered = '';
  stream.on('data', (d) => {
    buffered += d;
    let end;
    while ((end = buffered.indexOf('\n')) !== -1) {
      const line = buffered.slice(0, end);
      buffered = buffered.slice(end + 1);
      handle(line);
    }
  });
}
