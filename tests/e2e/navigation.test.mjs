// Where pages may lead, as the user sees it: the service's pages and the identity providers'
// sign-in pages stay in the window, pop-ups of the service open windows of their own, and
// everything else goes to the desktop's browser or mail client, the window staying where it was.
//
// The main window starts on the service's command page (its remembered location), which runs
// the scripts the test sends; the stand-in serves the sign-in and foreign hosts too (the
// world's `hosts`), and the desktop's default handlers only write down what they were asked to
// open (installUrlHandlers).

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { TestWorld } from '../support/world.mjs';
import { COMMANDS_PATH, TITLES } from '../support/pages.mjs';
import { buildSettings } from '../support/build-settings.mjs';
import { sleep, waitFor } from '../support/wait.mjs';

const settings = buildSettings();
const DOMAIN = settings.serviceDomain;
const SIGN_IN_HOST = settings.signInHosts[0];
const FOREIGN = 'elsewhere.example';
const HOME = `https://${DOMAIN}${COMMANDS_PATH}`;
// Long enough for a page change or a handler start that was going to come to have come.
const SETTLE_MS = 1500;

async function navigationWorld(t) {
  const world = await TestWorld.create(t, { hosts: [SIGN_IN_HOST, FOREIGN] });
  const handlers = await world.installUrlHandlers();
  const { shell, win, page: home } = await world.startOnCommands(DOMAIN);
  return { world, handlers, shell, win, home };
}

// The command page of `match` that said hello after `since`.
function pageAfter(world, since, match, what) {
  return world.standIn.waitForDriver((u, d) => d.time >= since && match(u), { what });
}

// The page is still the one on screen: it answers, from where it was, with the history it had.
async function stillThere(page, href, historyLength) {
  const where = await page.run('return { href: location.href, history: history.length };', { timeout: 5000 });
  assert.deepEqual(where.value, { href, history: historyLength }, 'the page stayed');
}

test('a sign-in round trip from the service to a sign-in host and back stays in the window', { timeout: 90000 }, async (t) => {
  const { world, handlers, win, home } = await navigationWorld(t);
  const signIn = `https://${SIGN_IN_HOST}${COMMANDS_PATH}?client_id=tallowmere`;
  const back = `https://${DOMAIN}/post-login?code=42`;
  world.standIn.redirectPage(SIGN_IN_HOST, '/oauth2/approve', back);
  const probes = world.standIn.probes.length;

  let since = Date.now();
  await home.run(`location.href = ${JSON.stringify(signIn)};`);
  const provider = await pageAfter(world, since, (u) => u.href === signIn, 'the sign-in page');
  await sleep(SETTLE_MS);
  assert.equal(provider.gone, false, 'the sign-in page stays on screen');

  // The provider sends the user back through a redirect, as it does after a sign-in.
  since = Date.now();
  await provider.run(`location.href = ${JSON.stringify(`https://${SIGN_IN_HOST}/oauth2/approve`)};`);
  const welcome = await world.standIn.waitForReport((u, r) => u.href === back && r.receivedAt >= since, { what: 'the page after signing in' });
  await world.waitForTitle(win.id, TITLES.postLogin);
  assert.equal(welcome.historyLength, 3, 'the service, the provider and the service again, in one window');
  await sleep(SETTLE_MS);
  assert.deepEqual(await handlers.opened(), [], 'nothing went to the browser');
  assert.equal(world.standIn.probes.length, probes, 'every step started loading: no reachability probe');
});

// A page of the service redirects to a foreign site; the site goes to the browser and the
// window returns: one step back when it has history, else to the remembered location.
for (const { name, go, remembered, returnsTo } of [
  { name: 'goes back', go: 'location.href', returnsTo: HOME },
  {
    name: 'goes to the remembered location when it has no history',
    go: 'location.replace',
    remembered: `https://${DOMAIN}/schedules/remembered`,
    returnsTo: `https://${DOMAIN}/schedules/remembered`
  }
]) {
  test(`a redirect to a foreign site opens it in the browser and the window ${name}`, { timeout: 90000 }, async (t) => {
    const { world, handlers, win, home } = await navigationWorld(t);
    const foreign = `https://${FOREIGN}/article?id=7`;
    world.standIn.redirectPage(DOMAIN, '/out', foreign);
    if (remembered) {
      assert.equal((await home.invoke('desktop_remember', { url: remembered })).ok, true);
      await waitFor(async () => (await world.readState())?.lastUrl === remembered, { what: 'the remembered location' });
    }
    const before = await home.run('return history.length;');

    const since = Date.now();
    const call = go === 'location.href' ? `location.href = '/out';` : `location.replace('/out');`;
    await home.run(call);
    await waitFor(async () => (await handlers.opened()).length > 0, { what: 'the browser to be asked', last: () => handlers.opened() });
    assert.deepEqual(await handlers.opened(), [{ handler: 'browser', url: foreign }]);

    // Back to the page it came from (from the engine's page cache or loaded again), or on to
    // the remembered location.
    await waitFor(
      () =>
        world.standIn.reports.find((r) => r.receivedAt >= since && r.href === returnsTo) ??
        world.standIn.requests.find((r) => r.time >= since && `https://${r.host}${r.path}` === returnsTo),
      { what: `the window back at ${returnsTo}`, last: () => world.standIn.reports.slice(-3).map((r) => `${r.kind} ${r.href}`) }
    );
    await world.waitForTitle(win.id, remembered ? TITLES.schedule('remembered') : TITLES.commands);
    await sleep(SETTLE_MS);
    assert.deepEqual(await handlers.opened(), [{ handler: 'browser', url: foreign }], 'opened once');
    assert.equal(await world.x.title(win.id), remembered ? TITLES.schedule('remembered') : TITLES.commands, 'and the window stays there');
    if (!remembered) {
      const page = await world.standIn.waitForDriver((u, d) => u.href === HOME && !d.gone, { what: 'the command page again' });
      const now = await page.run('return history.length;');
      assert.ok(now.value >= before.value, `the history still holds the page (${before.value} -> ${now.value})`);
    }
  });
}

test('mail links open the mail client and the page stays', { timeout: 60000 }, async (t) => {
  const { world, handlers, win, home } = await navigationWorld(t);
  const { value: history } = await home.run('return history.length;');
  const mail = 'mailto:rota@example.com?subject=Shift%20swap';
  await world.clickToRun(win.id, home, `location.href = ${JSON.stringify(mail)};`);
  await waitFor(async () => (await handlers.opened()).length > 0, { what: 'the mail client to be asked' });
  await sleep(SETTLE_MS);
  assert.deepEqual(await handlers.opened(), [{ handler: 'mail', url: mail }]);
  await stillThere(home, HOME, history);
});

test('file URLs open nothing, from a navigation or a pop-up', { timeout: 60000 }, async (t) => {
  const { world, handlers, shell, home } = await navigationWorld(t);
  const { value: history } = await home.run('return history.length;');
  await home.run(`location.href = 'file:///etc/hostname';`);
  const popup = await home.run(`return window.open('file:///etc/hostname') === null;`);
  assert.equal(popup.value, true, 'window.open gives the page no window');
  await sleep(SETTLE_MS);
  assert.deepEqual(await handlers.opened(), []);
  await stillThere(home, HOME, history);
  assert.equal((await world.x.appWindows(shell.wmClass)).length, 1, 'no window opened');
});

test('window.open: an app URL twice gives two windows, a foreign site only the browser', { timeout: 90000 }, async (t) => {
  const { world, handlers, shell, win, home } = await navigationWorld(t);
  const first = `https://${DOMAIN}/schedules/first`;
  const second = `https://${DOMAIN}/schedules/second`;
  const since = Date.now();
  await world.clickToRun(win.id, home, `
    window.__opened = [window.open(${JSON.stringify(first)}), window.open(${JSON.stringify(second)}, '_blank', 'width=300,height=200')].map((w) => w === null);`);
  const opened = await waitFor(async () => (await home.run('return window.__opened;')).value, { what: 'the click to have run' });
  assert.deepEqual(opened, [true, true], 'the page gets no handle on the windows');

  const reports = await Promise.all(
    [first, second].map((url) => world.standIn.waitForReport((u, r) => u.href === url && r.receivedAt >= since, { what: url }))
  );
  // Each window takes its page's title once the page has it.
  const titles = [TITLES.schedule('first'), TITLES.schedule('second')];
  const windows = await waitFor(async () => {
    const all = await world.x.appWindows(shell.wmClass);
    const popups = all.filter((w) => w.id !== win.id);
    const shown = popups.map((w) => w.title).sort();
    return all.length === 3 && all.every((w) => w.viewable) && shown.every((title, i) => title === titles[i]) ? all : null;
  }, { what: 'two windows with their pages beside the main window', last: async () => (await world.x.appWindows(shell.wmClass)).map((w) => w.title) });
  // Each page gets the secondary size below the window's title bar, not the size it asked for.
  const settled = await Promise.all(
    [first, second].map((url) =>
      world.standIn.waitForReport((u, r) => u.href === url && r.kind === 'settled' && r.receivedAt >= since, { what: `${url} settled` })
    )
  );
  assert.equal(windows.length, 3);
  assert.deepEqual(settled.map((r) => [r.viewport.width, r.viewport.height]), [[1100, 820], [1100, 820]], 'the secondary size, not the asked one');
  assert.deepEqual(reports.map((r) => [r.publicObject?.config?.label, r.publicObject?.config?.overlay, r.historyLength]), [
    ['page-1', false, 1],
    ['page-2', false, 1]
  ]);
  await world.waitForTitle(win.id, TITLES.commands);

  const foreign = `https://${FOREIGN}/share?x=1`;
  await world.clickToRun(win.id, home, `window.__refused = window.open(${JSON.stringify(foreign)}) === null;`);
  const refused = await waitFor(async () => (await home.run('return window.__refused;')).value, { what: 'the click to have run' });
  assert.equal(refused, true);
  await waitFor(async () => (await handlers.opened()).length > 0, { what: 'the browser to be asked' });
  await sleep(SETTLE_MS);
  assert.deepEqual(await handlers.opened(), [{ handler: 'browser', url: foreign }]);
  assert.equal((await world.x.appWindows(shell.wmClass)).length, 3, 'no window for the foreign site');
  assert.ok(!world.standIn.requests.some((r) => r.host === FOREIGN), 'the shell never loaded the foreign site');
});
