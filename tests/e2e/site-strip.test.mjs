// Where the user is outside the service, as a user and a screen reader meet it: on a sign-in
// provider's page the window shows a strip of the shell's own with the host, its lock and a
// Back button, and the window's title is the host, never the page's own; Back returns to the
// service, where no strip shows.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { TestWorld } from '../support/world.mjs';
import { findNodes } from '../support/accessibility.mjs';
import { COMMANDS_PATH, TITLES } from '../support/pages.mjs';
import { buildSettings } from '../support/build-settings.mjs';
import { waitFor } from '../support/wait.mjs';

const settings = buildSettings();
const DOMAIN = settings.serviceDomain;
const SIGN_IN_HOST = settings.signInHosts[0];
const HOME = `https://${DOMAIN}${COMMANDS_PATH}`;

// The strip's parts on the accessibility bus: the host's label, the lock and the Back button.
function strip(app) {
  const nodes = findNodes(app ?? {}, () => true);
  return {
    host: nodes.filter((n) => n.name === SIGN_IN_HOST || n.text === SIGN_IN_HOST),
    lock: nodes.filter((n) => n.name === 'Secure connection' || n.name === 'Not secure'),
    // at-spi2-core 2.56 calls a push button a button.
    back: nodes.filter((n) => n.name === 'Back' && /^(push )?button$/.test(n.role))
  };
}

async function shellApp(world, shell) {
  return (await world.accessibilityTree()).applications.find((a) => a.pid === shell.pid);
}

test('a sign-in page shows its host, its lock and Back in a strip of the shell, and names the window', { timeout: 120000 }, async (t) => {
  const world = await TestWorld.create(t, { hosts: [SIGN_IN_HOST], accessibility: true });
  const { shell, win, page: home } = await world.startOnCommands(DOMAIN);
  await world.waitForTitle(win.id, TITLES.commands);
  const before = strip(await shellApp(world, shell));
  assert.deepEqual([before.host.length, before.lock.length, before.back.length], [0, 0, 0], 'no strip on the service');

  const signIn = `https://${SIGN_IN_HOST}${COMMANDS_PATH}?client_id=tallowmere`;
  const since = Date.now();
  await home.run(`location.href = ${JSON.stringify(signIn)};`);
  const provider = await world.standIn.waitForDriver((u, d) => d.time >= since && u.href === signIn, { what: 'the sign-in page' });
  // The page names itself as the service's own page does: the window names the host instead.
  const own = await provider.run('return document.title;');
  assert.equal(own.value, TITLES.commands);
  await world.waitForTitle(win.id, SIGN_IN_HOST);

  let last = null;
  const shown = await waitFor(
    async () => {
      last = strip(await shellApp(world, shell));
      return last.host.length && last.lock.length && last.back.length ? last : null;
    },
    { timeout: 30000, what: 'the strip on the accessibility bus', last: () => JSON.stringify(last) }
  );
  assert.deepEqual(shown.host.map((n) => n.role).sort(), ['frame', 'label'], `the window and the strip's label name the host: ${JSON.stringify(shown.host)}`);
  assert.deepEqual(shown.lock.map((n) => n.name), ['Secure connection'], 'the stand-in certificate is the one the session trusts');
  assert.equal(shown.back.length, 1);
  assert.ok(shown.back[0].states.includes('focusable'), `Back takes the keyboard focus: ${JSON.stringify(shown.back[0])}`);
  assert.ok(shown.back[0].actions.includes('click'), 'and has a press action');
  assert.equal(await world.x.title(win.id), SIGN_IN_HOST, 'the page title never reached the window');

  const pressed = Date.now();
  const outcome = await world.accessibleAction(shown.back[0].role, 'Back', 'click');
  assert.equal(outcome.done, true, `Back pressed: ${outcome.why ?? ''}`);
  await world.standIn.waitForDriver((u, d) => d.time >= pressed && u.href === HOME, { what: 'the service page again' });
  await world.waitForTitle(win.id, TITLES.commands);
  const after = await waitFor(
    async () => {
      last = strip(await shellApp(world, shell));
      return last.back.length === 0 && last.host.length === 0 ? last : null;
    },
    { timeout: 15000, what: 'the strip gone', last: () => JSON.stringify(last) }
  );
  assert.equal(after.lock.length, 0, 'no strip on the service again');
});
