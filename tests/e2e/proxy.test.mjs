// The shell behind a proxy: a product build (no test seam) takes the proxy the desktop's
// environment names, as GLib resolves it, and a proxy that asks for credentials gets them from
// the user through the shell's own dialog, for the session only.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { readFile, readdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { TestWorld } from '../support/world.mjs';
import { buildSettings, readBuildSettings } from '../support/build-settings.mjs';
import { findNodes } from '../support/accessibility.mjs';
import { TITLES } from '../support/pages.mjs';
import { waitFor } from '../support/wait.mjs';

const OFFLINE_TITLE = `${buildSettings().productName} \u2014 Offline`;
const REPO = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
// The product build scripts/test.sh makes beside the test build: the same service domain,
// without the test seam.
const PRODUCT = process.env.TM_E2E_PRODUCT_BINARY || path.join(REPO, 'build/product/shell/src/platform/gtk/tallowmere');
// The file GLib's TLS back-end (GnuTLS) reads the system's trusted authorities from.
const SYSTEM_BUNDLE = '/etc/ssl/certs/ca-certificates.crt';

const productMissing = existsSync(PRODUCT)
  ? false
  : `no product build at ${PRODUCT}: configure it with -DTM_TEST_SEAM=OFF -DTM_SERVICE_DOMAIN=tallowmere.test -DTM_BUILD_TESTS=OFF (scripts/test.sh does)`;

// Starts the product build so that it trusts the stand-in's certificate as the system's own,
// in a mount namespace of its own where a bundle with the certificate added covers the system
// bundle; nothing of the machine changes. `env` names the proxy.
async function launchProduct(world, env) {
  const bundle = path.join(world.root, 'ca-bundle.pem');
  await writeFile(bundle, (await readFile(SYSTEM_BUNDLE, 'utf8')) + '\n' + (await readFile(world.standIn.certPath, 'utf8')));
  const script = 'mount --bind "$0" "$1" && exec "$2"';
  return world.launch(['--mount', '--propagation', 'private', 'sh', '-c', script, bundle, SYSTEM_BUNDLE, PRODUCT], {
    binary: 'unshare',
    wmClass: 'tallowmere',
    env: { TALLOWMERE_TEST_PROXY: '', TALLOWMERE_TEST_CERT: '', ...env }
  });
}

test('a product build reaches the service through the proxy the environment names', { timeout: 90000, skip: productMissing }, async (t) => {
  const world = await TestWorld.create(t);
  assert.equal(readBuildSettings(path.resolve(PRODUCT, '../../../../..')).serviceDomain, world.settings.serviceDomain,
    'the product build is for the stand-in\'s domain');
  const proxy = world.standIn.proxyUrl;
  const shell = await launchProduct(world, { https_proxy: proxy, http_proxy: proxy, no_proxy: 'localhost,127.0.0.1' });
  const win = await world.mainWindow(shell);
  await world.standIn.waitForReport((u) => u.pathname === '/login', { what: 'the sign-in page through the proxy' });
  await world.waitForTitle(win.id, TITLES.login);
  const tunnelled = world.standIn.tunnels.filter((tn) => tn.allowed && tn.host === world.settings.serviceDomain);
  assert.ok(tunnelled.length > 0, `the proxy tunnelled to the service: ${JSON.stringify(world.standIn.tunnels)}`);
});

// A proxy that asks for a name and password (407, Basic). The engine asks the user in the
// window; what is typed is kept for the session only.
const CREDENTIALS = { user: 'rota-proxy-user', password: 'Proxy-Pass-7391' };
const questionShown = async (world, shell) => {
  const app = (await world.accessibilityTree()).applications.find((a) => a.pid === shell.pid);
  return app && findNodes(app, (n) => n.role === 'password text' || (n.name === 'Password' && /text/.test(n.role))).length ? app : null;
};

async function focusOn(world, win, name) {
  const seen = [];
  await waitFor(async () => {
    const focused = await world.focusedNode();
    seen.push(focused?.name);
    if (focused?.name === name) return true;
    await world.x.key(win.id, 'Tab');
    return false;
  }, { timeout: 30000, interval: 100, what: `the focus on ${name}`, last: () => seen.slice(-10) });
}

// Every file under the folder whose content holds `text`.
async function filesHolding(dir, text) {
  const found = [];
  for (const entry of await readdir(dir, { recursive: true, withFileTypes: true })) {
    if (!entry.isFile()) continue;
    const file = path.join(entry.parentPath ?? entry.path, entry.name);
    const content = await readFile(file).catch(() => null);
    if (content?.includes(text)) found.push(file);
  }
  return found;
}

// With Debian 12's engine (WebKitGTK 2.50, libsoup 3.2) the answer never reaches the proxy: once
// the question is answered, every CONNECT still comes without Proxy-Authorization, and the
// load fails.
const ANSWER_UNUSED = 'the engine sends no credentials on the HTTPS tunnel after the question is answered';

test('a proxy that asks for credentials gets them from the user, for the session only', { timeout: 120000, todo: ANSWER_UNUSED }, async (t) => {
  const world = await TestWorld.create(t, { accessibility: true });
  world.standIn.proxyCredentials = CREDENTIALS;
  const shell = world.launch();
  const win = await world.mainWindow(shell);
  const app = await waitFor(() => questionShown(world, shell), { timeout: 30000, what: "the engine's question for the proxy's credentials",
    last: () => world.standIn.proxyChallenges.length + ' challenge(s)' });
  await world.screenshot(win.id, 'proxy question', { animated: true });
  const remember = findNodes(app, (n) => n.role === 'check box' && /remember/i.test(n.name));
  assert.deepEqual(remember.map((n) => n.name), [], 'the question offers no keeping of the password beyond the session');

  await world.x.activate(win.id);
  await focusOn(world, win, 'Username');
  await world.x.exec('xdotool', ['type', '--delay', '30', CREDENTIALS.user]);
  await focusOn(world, win, 'Password');
  await world.x.exec('xdotool', ['type', '--delay', '30', CREDENTIALS.password]);
  await world.screenshot(win.id, 'proxy question answered');
  await world.x.key(win.id, 'Return');

  await world.standIn.waitForReport((u) => u.pathname === '/login', { what: 'the sign-in page once the proxy has the credentials' });
  await world.waitForTitle(win.id, TITLES.login);
  assert.ok(world.standIn.proxyChallenges.length >= 1, 'the proxy asked');
  assert.ok(world.standIn.proxyChallenges.every((c) => !c.wrong), `no wrong credentials were sent: ${JSON.stringify(world.standIn.proxyChallenges)}`);

  process.kill(shell.child.pid, 'SIGTERM');
  await shell.exit;
  const log = await readFile(shell.logFile, 'utf8');
  assert.ok(!log.includes(CREDENTIALS.password), 'the password is not in the shell\'s output');
  for (const dir of [world.dirs.data, world.dirs.cache, world.dirs.config, world.dirs.state, world.dirs.home]) {
    assert.deepEqual(await filesHolding(dir, CREDENTIALS.password), [], `the password is in no file under ${dir}`);
  }
});

// Not yet: after Cancel the window stays on the launch page (its title "Tallowmere"), which
// says nothing of the proxy.
const CANCEL_DEAD_END = 'after Cancel the window stays on the launch page';

test('a cancelled proxy question ends on the offline page', { timeout: 120000, todo: CANCEL_DEAD_END }, async (t) => {
  const world = await TestWorld.create(t, { accessibility: true });
  world.standIn.proxyCredentials = CREDENTIALS;
  const shell = world.launch();
  const win = await world.mainWindow(shell);
  const app = await waitFor(() => questionShown(world, shell), { timeout: 30000, what: "the engine's question for the proxy's credentials" });
  // GTK names a button with a mnemonic by its label as written and as shown; at-spi2-core 2.56
  // reads its role as "button", earlier ones as "push button".
  const [cancel] = findNodes(app, (n) => /^(push )?button$/.test(n.role) && /\bCancel\b/.test(n.name));
  assert.ok(cancel, 'the question has a Cancel button');
  const outcome = await world.accessibleAction(cancel.role, cancel.name, 'click');
  assert.ok(outcome.done, `Cancel pressed: ${JSON.stringify(outcome)}`);
  await world.waitForTitle(win.id, OFFLINE_TITLE);
  await world.screenshot(win.id, 'offline after a cancelled proxy question');
  assert.ok(shell.running, 'the shell still runs');
});
