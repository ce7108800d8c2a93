// A main window nobody looks at spends nothing: closed (hidden) or minimized, its page is told
// it is hidden, its animation frames stop, its timers slow down, and the bridge stops laying
// the page out; shown again, all of it comes back on the same page, not a reloaded one.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { TestWorld } from '../support/world.mjs';
import { TITLES, drivenPage } from '../support/pages.mjs';
import { waitFor, sleep } from '../support/wait.mjs';

// A busy page under the window controls: a top bar, a grid changed in every animation frame
// and from a timer every 20 ms (as a live schedule changes with its data). It counts its
// frames and timer runs, the visibility changes it is told of, and the layout reads made of
// it: the page itself makes none, so every one is the bridge's.
const BUSY = drivenPage({
  title: TITLES.login,
  body: `<header class="app-header" id="bar"><strong>Schedule</strong></header>
<main class="content"><div id="grid"></div></main>
<script>
(function () {
  const seen = { frames: 0, ticks: 0, layoutReads: 0, changes: [], loadedAt: Date.now() };
  window.__busy = seen;
  const reads = [[Document.prototype, 'elementFromPoint'], [Document.prototype, 'elementsFromPoint'],
                 [Element.prototype, 'getBoundingClientRect']];
  for (const [owner, name] of reads) {
    const original = owner[name];
    owner[name] = function () { seen.layoutReads++; return original.apply(this, arguments); };
  }
  const grid = document.getElementById('grid');
  for (let i = 0; i < 400; i++) grid.appendChild(document.createElement('span')).textContent = i + ' ';
  const touch = (n) => { grid.children[n % 400].textContent = n + ' '; };
  requestAnimationFrame(function frame() { touch(++seen.frames); requestAnimationFrame(frame); });
  setInterval(() => touch(++seen.ticks * 7), 20);
  document.addEventListener('visibilitychange', () => seen.changes.push(document.visibilityState));
})();
</script>`
});

const READ = 'return Object.assign({ visibility: document.visibilityState, now: Date.now() }, window.__busy);';

// What the page did over `ms`, as rates per second.
async function rates(page, ms) {
  const before = (await page.run(READ)).value;
  await sleep(ms);
  const after = (await page.run(READ)).value;
  const perSecond = (key) => ((after[key] - before[key]) * 1000) / (after.now - before.now);
  return { frames: perSecond('frames'), ticks: perSecond('ticks'), layoutReads: perSecond('layoutReads'), after };
}

const HIDINGS = [
  ['closed', (world, win) => world.x.close(win.id)],
  ['minimized', (world, win) => world.x.minimize(win.id)]
];

for (const [how, hide] of HIDINGS) {
  test(`a ${how} main window's page is hidden: no frames, slow timers, no bridge layout; a second launch brings it all back`, { timeout: 120000 }, async (t) => {
    const world = await TestWorld.create(t);
    world.standIn.setServicePage(world.settings.serviceDomain, '/login', BUSY);
    const { shell, win } = await world.startOnSignIn();
    const page = await world.standIn.waitForDriver((u) => u.pathname === '/login', { what: 'the busy page' });

    const shown = await rates(page, 3000);
    assert.equal(shown.after.visibility, 'visible');
    // Frames come slower on a loaded machine; the timer still runs many times a second.
    assert.ok(shown.frames > 2 && shown.ticks > 10 && shown.layoutReads > 0, `the shown page is busy: ${JSON.stringify(shown)}`);

    await hide(world, win);
    await waitFor(async () => !(await world.x.info(win.id)).viewable, { what: `the window ${how}` });
    const told = await waitFor(async () => {
      const now = (await page.run(READ)).value;
      return now.visibility === 'hidden' ? now : null;
    }, { what: 'the page to be told it is hidden', last: async () => (await page.run(READ)).value });
    assert.deepEqual(told.changes, ['hidden'], 'one visibilitychange to hidden');
    // Past the engine's grace for a page that was just hidden.
    await sleep(2000);
    const hidden = await rates(page, 6000);
    assert.equal(hidden.frames, 0, `no animation frames while hidden: ${JSON.stringify(hidden)}`);
    // The engine runs a hidden page's timers once a second at most.
    assert.ok(hidden.ticks <= 1.5, `timers slow down while hidden: ${hidden.ticks.toFixed(1)}/s against ${shown.ticks.toFixed(1)}/s shown`);
    assert.equal(hidden.layoutReads, 0, `the bridge lays nothing out while hidden: ${JSON.stringify(hidden)}`);

    const second = world.launch();
    assert.equal((await Promise.race([second.exit, sleep(10000).then(() => null)]))?.code, 0, 'the second launch hands over and exits');
    await world.mainWindow(shell, { what: 'the window shown again' });
    await waitFor(async () => (await page.run(READ)).value.visibility === 'visible', { what: 'the page to be visible again' });
    const back = await rates(page, 3000);
    assert.ok(back.frames > 2 && back.ticks > 10, `frames and timers come back: ${JSON.stringify(back)}`);
    t.diagnostic(`per second shown ${JSON.stringify(shown)}, hidden ${JSON.stringify(hidden)}, back ${JSON.stringify(back)}`);
    assert.deepEqual(back.after.changes, ['hidden', 'visible']);
    assert.equal(back.after.loadedAt, shown.after.loadedAt, 'the same document, not a reloaded one');
    const loads = world.standIn.reportsWhere((u, r) => u.pathname === '/login' && r.kind === 'load');
    assert.equal(loads.length, 1, 'the page was loaded once');
  });
}
