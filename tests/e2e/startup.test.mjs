// Start-up as the user sees it: the window appears on the launch page, which waits for the
// service and then gives way to the sign-in page or to the remembered location.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { TestWorld } from '../support/world.mjs';
import { TITLES } from '../support/pages.mjs';
import { buildSettings } from '../support/build-settings.mjs';

const LAUNCH_TITLE = buildSettings().productName;

test('first run: the launch page shows, then the sign-in page', { timeout: 90000 }, async (t) => {
  const world = await TestWorld.create(t);
  const { serviceDomain, version } = world.settings;
  // Holding the probe keeps the launch page on screen long enough to look at it.
  world.standIn.probeDelay = 2500;
  const launchedAt = Date.now();
  const shell = world.launch();

  const win = await world.mainWindow(shell, { what: 'the main window to be mapped' });
  assert.equal(win.title, LAUNCH_TITLE, 'the window first shows the launch page under the product name');
  assert.deepEqual([win.width, win.height], [1360, 880], 'first-run size');
  const screen = await world.x.info('root');
  const offCentre = [win.x - (screen.width - win.width) / 2, win.y - (screen.height - win.height) / 2];
  assert.ok(offCentre.every((d) => Math.abs(d) <= 40), `centred on the screen, off by ${offCentre}`);

  const [probe] = await world.standIn.waitForProbes(1);
  assert.equal(probe.host, serviceDomain, 'the probe goes to the sign-in page origin');
  assert.equal(probe.path, '/favicon.ico');
  assert.ok(Math.abs(Number(probe.check) - launchedAt) < 60000, `probe carries the time in ms, got ${probe.check}`);
  assert.match(probe.userAgent, new RegExp(`TallowmereDesktop/${version.replace(/\./g, '\\.')}$`));
  await world.screenshot(win.id, 'launch-page', { animated: true });

  const login = await world.standIn.waitForReport((u) => u.pathname === '/login', { what: 'the sign-in page' });
  assert.equal(login.href, `https://${serviceDomain}/login`);
  assert.equal(login.historyLength, 1, 'the launch page replaced itself and left no history entry');
  await world.waitForTitle(win.id, TITLES.login);
  const pagesBefore = world.standIn.requests.filter((r) => r.path !== '/favicon.ico' && r.path !== '/__report');
  assert.deepEqual(
    pagesBefore.map((r) => `${r.host}${r.path}`),
    [`${serviceDomain}/login`],
    'the sign-in page is the only page loaded'
  );
  await world.screenshot(win.id, 'sign-in-page');

  await t.test('the bridge decorates the page and identifies the shell', () => {
    assert.deepEqual(login.attrs, { 'data-tm-desktop': 'linux', 'data-tm-overlay': '' });
    // GTK's own layout where the desktop names none, menu:minimize,maximize,close: the menu
    // button alone in the left band, the window's three buttons in the right one.
    assert.deepEqual(login.props, { '--tm-tl-right': '40.00px', '--tm-tl-bottom': '46.00px', '--tm-tr-left': '100.00px' });
    assert.deepEqual(login.identity, { version, platform: 'linux', enumerable: false });
    for (const member of ['config', 'sync']) {
      assert.ok(login.publicObject?.members.includes(member), `window.__tmDesktop.${member} is published`);
    }
    const config = login.publicObject.config;
    assert.equal(config.label, 'main');
    assert.equal(config.overlay, true);
    assert.equal(config.start, `https://${serviceDomain}/login`);
    assert.equal(config.defaultStart, `https://${serviceDomain}/login`);
    assert.equal(config.zoom, 1);
    assert.match(login.userAgent, new RegExp(` TallowmereDesktop/${version.replace(/\./g, '\\.')}$`));
  });
});

// Where the shell lands depends on the remembered location in the state file.
const REMEMBERED = [
  { name: 'a schedules page', lastUrl: (d) => `https://${d.serviceDomain}/schedules`, lands: (d) => `https://${d.serviceDomain}/schedules`, title: TITLES.schedules },
  { name: 'a Lumeq workspace', lastUrl: (d) => `https://${d.lumeqHost}/g/acme`, lands: (d) => `https://${d.lumeqHost}/g/acme`, title: TITLES.lumeq('acme') },
  { name: 'another host (ignored)', lastUrl: () => 'https://example.org/schedules', lands: (d) => `https://${d.serviceDomain}/login`, title: TITLES.login },
  { name: 'plain http (ignored)', lastUrl: (d) => `http://${d.serviceDomain}/schedules`, lands: (d) => `https://${d.serviceDomain}/login`, title: TITLES.login }
];

for (const c of REMEMBERED) {
  test(`remembered location: ${c.name}`, { timeout: 60000 }, async (t) => {
    const world = await TestWorld.create(t);
    const d = world.settings;
    await world.writeState({ lastUrl: c.lastUrl(d), zoom: null });
    const shell = world.launch();
    const target = new URL(c.lands(d));

    const report = await world.standIn.waitForReport((u) => u.href === target.href, { what: target.href });
    assert.equal(report.publicObject?.config?.start, target.href, 'the bridge configuration carries the chosen start');
    const [probe] = world.standIn.probes;
    assert.equal(probe.host, target.hostname, "the probe goes to the target's origin");
    const pages = world.standIn.requests.filter((r) => r.path !== '/favicon.ico' && r.path !== '/__report');
    assert.equal(`https://${pages[0].host}${pages[0].path}`, target.href, 'no other page loads first');
    const win = await world.mainWindow(shell);
    await world.waitForTitle(win.id, c.title);
  });
}

// A state file no run of the shell wrote (another program's, or cut off by a full disk): far
// too big, or nested far too deep. The shell starts as on a first run, in the usual time, and
// says once why it took no record from the file.
const OVERSIZED = [
  { name: 'a 50 MB state file', bytes: () => `{"lastUrl":null,"other":"${'x'.repeat(50 * 1000 * 1000)}"}` },
  { name: 'a state file 100,000 levels deep', bytes: () => `{"lastUrl":null,"other":${'['.repeat(100000)}${']'.repeat(100000)}}` }
];

for (const c of OVERSIZED) {
  test(`${c.name} is ignored, with one line on stderr`, { timeout: 90000 }, async (t) => {
    const world = await TestWorld.create(t);
    await mkdir(world.stateDir, { recursive: true });
    await writeFile(world.statePath(), c.bytes());
    const launchedAt = Date.now();
    const shell = world.launch();
    const win = await world.mainWindow(shell);
    await world.standIn.waitForReport((u) => u.pathname === '/login', { what: 'the sign-in page, as on a first run' });
    await world.waitForTitle(win.id, TITLES.login);
    const took = Date.now() - launchedAt;
    assert.ok(took < 15000, `the sign-in page showed after ${took} ms`);
    const said = (await readFile(shell.logFile, 'utf8')).split('\n').filter((line) => line.includes('desktop-state.json'));
    assert.equal(said.length, 1, `one line about the file, got: ${JSON.stringify(said)}`);
    assert.ok(shell.running);
  });
}
