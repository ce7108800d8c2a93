// A load that fails leaves no window blank or unchanged without a word: a sign-in step or a
// pop-up's first page that cannot be had ends on the offline launch page, a foreign site that
// cannot be had goes to the browser, which says why.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { TestWorld } from '../support/world.mjs';
import { COMMANDS_PATH, TITLES } from '../support/pages.mjs';
import { buildSettings } from '../support/build-settings.mjs';
import { sleep, waitFor } from '../support/wait.mjs';

const settings = buildSettings();
const DOMAIN = settings.serviceDomain;
const HOME = `https://${DOMAIN}${COMMANDS_PATH}`;
const OFFLINE_TITLE = `${settings.productName} \u2014 Offline`;
const SIGN_IN = settings.signInHosts[0];
// Hosts whose connections end before any answer, as a host that is down would.
const UNREACHABLE_SIGN_IN = settings.signInHosts[1];
const FOREIGN = 'elsewhere.example';
// The proxy takes it to the stand-in, whose certificate names only one level below the
// service domain: the shell refuses the certificate.
const UNTRUSTED = `deep.sub.${DOMAIN}`;

async function startOnHome(t) {
  const world = await TestWorld.create(t, { hosts: [SIGN_IN] });
  const handlers = await world.installUrlHandlers();
  world.standIn.refuseHost(UNREACHABLE_SIGN_IN);
  world.standIn.refuseHost(FOREIGN);
  const { shell, win, page: home } = await world.startOnCommands(DOMAIN);
  return { world, handlers, shell, win, home };
}

// Leaves the page a moment after the script has answered.
function leave(page, url) {
  return page.run(`setTimeout(() => { location.href = ${JSON.stringify(url)}; }, 200); return Date.now();`);
}

// What the next step of sign-in runs into, and what the window shows then.
const SIGN_IN_STEPS = [
  {
    name: 'a host that refuses the connection',
    next: `https://${UNREACHABLE_SIGN_IN}/oauth2/authorize?client_id=tallowmere`,
    // The offline page finds the service answering and goes to its sign-in page.
    shows: async (world, win, since) => {
      await world.standIn.waitForReport((u, r) => u.pathname === '/login' && r.receivedAt >= since, {
        what: "the service's sign-in page, through the offline page"
      });
      assert.ok(world.standIn.probes.some((p) => p.host === DOMAIN && p.time >= since), 'the offline page tested the service first');
      await world.waitForTitle(win.id, TITLES.login);
    }
  },
  {
    name: 'a certificate the shell refuses',
    next: `https://${UNTRUSTED}/schedules/7`,
    shows: (world, win) => world.waitForTitle(win.id, OFFLINE_TITLE, { timeout: 10000 })
  }
];

for (const step of SIGN_IN_STEPS) {
  test(`a sign-in step that fails (${step.name}) leaves the sign-in page for the offline page`, { timeout: 90000 }, async (t) => {
    const { world, handlers, win, home } = await startOnHome(t);
    const signInPage = `https://${SIGN_IN}${COMMANDS_PATH}`;
    await leave(home, signInPage);
    const signIn = await world.standIn.waitForDriver((u) => u.href === signInPage, { what: 'the sign-in page' });
    const { value: since } = await leave(signIn, step.next);
    await step.shows(world, win, since);
    assert.deepEqual(await handlers.opened(), [], 'nothing went to the browser');
  });
}

test("a pop-up whose first page fails shows the offline page, not a blank window", { timeout: 90000 }, async (t) => {
  const { world, shell, win, home } = await startOnHome(t);
  await world.clickToRun(win.id, home, `window.open(${JSON.stringify(`https://${UNTRUSTED}/schedules/9`)});`);
  const popup = await waitFor(async () => (await world.x.appWindows(shell.wmClass)).find((w) => w.id !== win.id && w.viewable), {
    what: 'the pop-up window'
  });
  await world.waitForTitle(popup.id, OFFLINE_TITLE, { timeout: 15000 });
  await world.waitForTitle(win.id, TITLES.commands);
});

test('a foreign site that fails goes to the browser, and the page stays', { timeout: 90000 }, async (t) => {
  const { world, handlers, win, home } = await startOnHome(t);
  const foreign = `https://${FOREIGN}/shared?x=1`;
  await leave(home, foreign);
  await waitFor(async () => (await handlers.opened()).length > 0, { what: 'the browser to be asked', last: () => handlers.opened() });
  assert.deepEqual(await handlers.opened(), [{ handler: 'browser', url: foreign }]);
  await sleep(1000);
  assert.equal(await world.x.title(win.id), TITLES.commands);
  assert.equal((await home.run('return location.href;')).value, HOME, 'the page on screen is the one before');
});
