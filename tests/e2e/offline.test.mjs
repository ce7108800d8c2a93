// The service is unreachable when the shell starts: the launch page shows its offline panel
// and keeps trying; once the service comes up it moves on by itself.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { TestWorld } from '../support/world.mjs';
import { TITLES } from '../support/pages.mjs';
import { waitFor } from '../support/wait.mjs';
import { buildSettings } from '../support/build-settings.mjs';

const OFFLINE_TITLE = `${buildSettings().productName} \u2014 Offline`;

test('service down at start: offline panel, then reconnects when it comes up', { timeout: 90000 }, async (t) => {
  const world = await TestWorld.create(t);
  const { serviceDomain } = world.settings;
  world.standIn.setUp(false);
  const shell = world.launch();

  const win = await world.mainWindow(shell);
  const [first] = await world.standIn.waitForProbes(1);
  assert.equal(first.up, false);
  // The panel's title reaches the window title; that is what the user sees of it in the
  // window list, and the screenshot keeps the panel itself.
  await world.waitForTitle(win.id, OFFLINE_TITLE);
  await world.screenshot(win.id, 'offline-panel');
  assert.equal(world.standIn.reports.length, 0, 'no service page loaded while down');

  world.standIn.setUp(true);
  const back = await waitFor(() => world.standIn.probes.find((p) => p.up), {
    timeout: 30000,
    what: 'a probe once the service is up'
  });
  const times = world.standIn.probes.map((p) => p.time);
  const gaps = times.slice(1).map((time, i) => time - times[i]);
  assert.ok(gaps.length >= 1 && gaps.every((g) => g >= 4000), `retries wait their pause (5 s, then longer), gaps: ${gaps} ms`);

  const login = await world.standIn.waitForReport((u) => u.pathname === '/login', { what: 'the sign-in page after reconnecting' });
  assert.equal(login.href, `https://${serviceDomain}/login`);
  await world.waitForTitle(win.id, TITLES.login);
  assert.equal(world.standIn.probes.at(-1), back, 'no probe after the one that got an answer');
});
