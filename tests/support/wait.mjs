// Polling with a deadline: every wait in the suite goes through here so that a failure says
// what was awaited and what was last seen, instead of a bare timeout.

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Calls `probe` until it returns something other than undefined/null/false and returns that
// value. `probe` may be async and may throw; a throw counts as "not yet" and is kept as the
// last observation.
export async function waitFor(probe, { timeout = 15000, interval = 100, what = 'condition', last } = {}) {
  const deadline = Date.now() + timeout;
  let lastSeen;
  for (;;) {
    try {
      const value = await probe();
      if (value !== undefined && value !== null && value !== false) return value;
      lastSeen = value;
    } catch (err) {
      lastSeen = err;
    }
    if (Date.now() >= deadline) {
      let seen = last ? await safe(last) : lastSeen;
      if (seen instanceof Error) seen = seen.message;
      else if (typeof seen !== 'string') seen = JSON.stringify(seen);
      throw new Error(`timed out after ${(timeout / 1000).toFixed(1)} s waiting for ${what}; last seen: ${seen}`);
    }
    await sleep(interval);
  }
}

async function safe(fn) {
  try {
    return await fn();
  } catch (err) {
    return err;
  }
}
