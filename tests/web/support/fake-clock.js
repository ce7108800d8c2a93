// Put in front of a page's own scripts: setTimeout and clearTimeout run on a clock that moves
// only when the test says so, so pauses of minutes take no time.  Date stays real.
(() => {
  const LONGER_THAN_THE_PAGE_WAITS = 10 * 60 * 1000;
  const realSetTimeout = window.setTimeout;
  const realClearTimeout = window.clearTimeout;
  let now = 0;
  let nextId = 1;
  const timers = new Map();

  // Ids of real timers are negated, so that the two kinds never collide.
  window.setTimeout = (callback, ms, ...args) => {
    if (Number(ms) > LONGER_THAN_THE_PAGE_WAITS) return -realSetTimeout(callback, ms, ...args);
    const id = nextId++;
    timers.set(id, { id, due: now + Math.max(0, Number(ms) || 0), callback, args });
    return id;
  };
  window.clearTimeout = (id) => {
    if (id < 0) realClearTimeout(-id);
    else timers.delete(id);
  };

  window.__clock = {
    // Fires, in order, every timer due within `ms`, including those that firing schedules.
    advance(ms) {
      const end = now + ms;
      for (;;) {
        let next = null;
        for (const timer of timers.values()) {
          if (timer.due <= end && (!next || timer.due < next.due || (timer.due === next.due && timer.id < next.id))) next = timer;
        }
        if (!next) break;
        timers.delete(next.id);
        now = next.due;
        next.callback(...next.args);
      }
      now = end;
    },
    // Milliseconds from now until each pending timer fires, soonest first.
    pending() {
      return [...timers.values()].map((timer) => timer.due - now).sort((a, b) => a - b);
    },
  };
})();
