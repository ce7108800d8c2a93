// Stopping the processes the suite starts.  Each is started in its own process group, so that
// whatever it started in turn (WebKit's processes, a bus's services) stops with it.

import { sleep } from './wait.mjs';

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
    } catch {}
    await exited;
  }
}
