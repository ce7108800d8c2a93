// A navigation to the service that gets no answer: after 3.5 s the page on screen tests the
// connection itself, and when that fails the window shows the offline launch page, which
// returns to the wanted page once the service answers again.  A sign-in page, which may not ask
// for the offline page, gets it from the shell itself.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { TestWorld } from '../support/world.mjs';
import { COMMANDS_PATH, TITLES } from '../support/pages.mjs';
import { buildSettings } from '../support/build-settings.mjs';
import { sleep, waitFor } from '../support/wait.mjs';

const settings = buildSettings();
const DOMAIN = settings.serviceDomain;
const OFFLINE_TITLE = `${settings.productName} \u2014 Offline`;
const WATCH_MS = 3500;
const PROBE_LIMIT_MS = 6000;
const SIGN_IN = settings.signInHosts[0];

// The watchdog has the page on screen test the connection with the bridge's own check: a bridge
// without it fails here, at once, rather than as a probe that never comes.
const BRIDGE_CHECK = 'return typeof (window.__tmDesktop && window.__tmDesktop.checkReachable);';

// How the service goes away, and how it comes back.
const OUTAGES = [
  {
    name: 'a page that accepts the connection and never answers',
    path: '/schedules/stalled',
    down: (standIn, path) => {
      standIn.stallPage(DOMAIN, path);
      standIn.probeMode = 'hang';
    },
    up: (standIn, path) => {
      standIn.unstallPage(DOMAIN, path);
      standIn.probeMode = 'answer';
      standIn.release(200);
    },
    // The probe waits out its limit before it gives up.
    offlineAfterProbe: PROBE_LIMIT_MS + 3000
  },
  {
    name: 'a network that drops every connection (the load fails at once)',
    path: '/schedules/dropped',
    down: (standIn) => standIn.setUp(false),
    up: (standIn) => standIn.setUp(true),
    offlineAfterProbe: 4000
  }
];

for (const outage of OUTAGES) {
  test(`watchdog: ${outage.name} ends on the offline page, which comes back`, { timeout: 120000 }, async (t) => {
    const world = await TestWorld.create(t);
    const { win, page: home } = await world.startOnCommands(DOMAIN);
    assert.equal((await home.run(BRIDGE_CHECK)).value, 'function');
    const probesBefore = world.standIn.probes.length;

    const target = `https://${DOMAIN}${outage.path}?week=3&team=a b`;
    const wanted = new URL(target).href;
    // The page leaves a moment after it has answered, once the service has gone.
    const { value: navigated } = await home.run(`
      setTimeout(() => { location.href = ${JSON.stringify(target)}; }, 500);
      return Date.now() + 500;`);
    outage.down(world.standIn, outage.path);

    // The page on screen sends the probe once the watchdog's time is up, not before.
    // The navigation began no earlier than the page's timer said. How late the probe comes
    // after the watchdog's time depends on how busy the machine is; it is waited for generously.
    const probe = await world.standIn.waitForProbes(probesBefore + 1, { timeout: WATCH_MS + 10000 }).then((p) => p.at(-1));
    assert.ok(world.standIn.requests.some((r) => r.path === outage.path && r.time < probe.time), 'the page was asked for first');
    assert.ok(probe.time - navigated >= WATCH_MS - 50, `probe ${probe.time - navigated} ms after the navigation`);
    assert.equal(probe.host, DOMAIN, "the probe goes to the wanted page's origin");

    // The offline page's "to" shows when it returns: the launch page knows no other way back.
    await world.waitForTitle(win.id, OFFLINE_TITLE, { timeout: outage.offlineAfterProbe + 5000 });
    const offlineAfter = Date.now() - probe.time;
    assert.ok(offlineAfter < outage.offlineAfterProbe, `offline page ${offlineAfter} ms after the probe`);
    // The launch page runs in a web process of its own, whose first picture may come a while
    // after its title on a busy machine; until then the view keeps the page before.
    await sleep(2000);
    await world.screenshot(win.id, `offline after ${outage.name}`);

    const upAt = Date.now();
    outage.up(world.standIn, outage.path);
    await world.standIn.waitForReport((u, r) => u.href === wanted && r.receivedAt >= upAt, {
      timeout: 30000,
      what: 'the wanted page once the service answers'
    });
    await world.waitForTitle(win.id, TITLES.schedule(outage.path.split('/').at(-1)));
    const probesNow = world.standIn.probes.length;
    await sleep(WATCH_MS + 1000);
    assert.equal(world.standIn.probes.length, probesNow, 'the page arrived: no probe after it');
  });
}

// On the way back from sign-in: the sign-in page on screen may call no command, so the window
// is sent to the offline page without it.
for (const outage of OUTAGES) {
  test(`watchdog: ${outage.name} on the way back from a sign-in page ends on the offline page`, { timeout: 120000 }, async (t) => {
    const world = await TestWorld.create(t, { hosts: [SIGN_IN] });
    const { win, page: home } = await world.startOnCommands(DOMAIN);
    const signInPage = `https://${SIGN_IN}${COMMANDS_PATH}`;
    await home.run(`setTimeout(() => { location.href = ${JSON.stringify(signInPage)}; }, 100); return true;`);
    const signIn = await world.standIn.waitForDriver((u) => u.href === signInPage, { what: 'the sign-in page' });

    const target = `https://${DOMAIN}${outage.path}?from=sign-in`;
    const { value: navigated } = await signIn.run(`
      setTimeout(() => { location.href = ${JSON.stringify(target)}; }, 500);
      return Date.now() + 500;`);
    outage.down(world.standIn, outage.path);

    await world.waitForTitle(win.id, OFFLINE_TITLE, { timeout: WATCH_MS + 10000 });
    t.diagnostic(`offline page ${Date.now() - navigated} ms after the navigation`);
    assert.ok(world.standIn.requests.some((r) => r.path === outage.path && r.time >= navigated - 50), 'the page was asked for first');

    const upAt = Date.now();
    outage.up(world.standIn, outage.path);
    await world.standIn.waitForReport((u, r) => u.href === new URL(target).href && r.receivedAt >= upAt, {
      timeout: 30000,
      what: 'the wanted page once the service answers'
    });
    await world.waitForTitle(win.id, TITLES.schedule(outage.path.split('/').at(-1)));
  });
}

// Only the window's own page is watched: a frame inside it (an embed, an advertisement) that
// loads a service page which never answers leaves the window alone, whatever a probe would say.
test('watchdog: a frame that loads an unanswered service page sends no probe and keeps the window online', { timeout: 60000 }, async (t) => {
  const world = await TestWorld.create(t);
  const { win, page: home } = await world.startOnCommands(DOMAIN);
  assert.equal((await home.run(BRIDGE_CHECK)).value, 'function');
  world.standIn.stallPage(DOMAIN, '/schedules/framed');
  // A probe would fail at once, and the window go offline.
  world.standIn.probeMode = 'close';
  const probesBefore = world.standIn.probes.length;

  const since = Date.now();
  await home.run(`document.body.append(Object.assign(document.createElement('iframe'), { src: 'https://${DOMAIN}/schedules/framed' }));`);
  await waitFor(() => world.standIn.requests.find((r) => r.time >= since && r.path === '/schedules/framed'), { what: 'the frame to ask for its page' });
  await sleep(WATCH_MS + 4000);
  assert.equal(world.standIn.probes.length, probesBefore, 'no probe');
  assert.equal(await world.x.title(win.id), TITLES.commands, 'the window keeps its page');
});
