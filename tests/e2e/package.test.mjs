// The .deb as a user gets it: built by CPack from the build under test (or the one named in
// TM_E2E_PACKAGE), its control fields read back, and its contents unpacked into a root of
// their own, which the test's desktop then uses the way it would use the system's folders
// (PATH and XDG_DATA_DIRS point there first). Nothing is installed into the machine.
//
// On that desktop a user's roads into the app are checked end to end: the tallowmere: scheme
// reaches the package's desktop entry, `gio open` with a link starts the app on the link's page
// and hands a second link to the running app, and a notification from the app shows the app's
// name and the package's icon in a notification bubble, of which a picture is kept.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { mkdtemp, readdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { APP_ID, TestWorld } from '../support/world.mjs';
import { COMMANDS_PATH, TITLES } from '../support/pages.mjs';
import { testedBuild } from '../support/build-settings.mjs';
import { spawnGroup, stopGroup } from '../support/processes.mjs';
import { sleep, waitFor } from '../support/wait.mjs';

const run = promisify(execFile);
const settings = testedBuild().settings;
// The identity the package must carry, as typed once for the tests.
const identity = JSON.parse(readFileSync(new URL('../support/identity.json', import.meta.url), 'utf8'));
const VIEWER = fileURLToPath(new URL('../support/notification-viewer.py', import.meta.url));

let scratch;
let deb;
let root;

before(async () => {
  scratch = await mkdtemp(path.join(tmpdir(), 'tm-package-'));
  deb = process.env.TM_E2E_PACKAGE;
  if (!deb) {
    const out = path.join(scratch, 'deb');
    await run('cpack', ['-G', 'DEB', '-B', out, '--config', path.join(testedBuild().dir, 'CPackConfig.cmake')], {
      cwd: testedBuild().dir,
      maxBuffer: 16 << 20
    });
    deb = path.join(out, (await readdir(out)).find((f) => f.endsWith('.deb')));
  }
  root = path.join(scratch, 'root');
  await run('dpkg-deb', ['-x', deb, root]);
  // What dpkg's trigger from desktop-file-utils does when the entry lands: index the folder's
  // MIME types, which is where GIO looks up a scheme's handler.
  await run('update-desktop-database', [path.join(root, 'usr', 'share', 'applications')]);
});

after(() => scratch && rm(scratch, { recursive: true, force: true }));

async function control(field) {
  return (await run('dpkg-deb', ['-f', deb, field])).stdout.trim();
}

test('the package carries the identity, and dpkg-shlibdeps found the libraries the shell links', async () => {
  const expected = {
    Package: identity.packageName,
    Version: identity.version,
    Maintainer: `${identity.authors} <${identity.contactEmail}>`
  };
  for (const [field, value] of Object.entries(expected)) assert.equal(await control(field), value, field);
  const description = await control('Description');
  assert.equal(description.split('\n')[0], identity.description, 'the synopsis');
  // The Linux package describes the Linux app ("windows" in lower case are its own).
  assert.doesNotMatch(description, /\b(macOS|Mac OS|OS X|Windows|iOS|Android)\b/);
  const depends = (await control('Depends')).split(',').map((d) => d.trim().split(' ')[0]);
  for (const library of ['libc6', 'libgtk-4-1', 'libwebkitgtk-6.0-4', 'libjavascriptcoregtk-6.0-1']) {
    assert.ok(depends.includes(library), `Depends names ${library}: ${depends.join(', ')}`);
  }
  // Every file lives under /usr, where the desktop and dpkg's triggers look.
  const listing = (await run('dpkg-deb', ['-c', deb])).stdout.split('\n').filter(Boolean);
  const files = listing.filter((l) => !l.startsWith('d')).map((l) => l.split(/\s+/).at(-1));
  assert.ok(files.length > 0);
  for (const file of files) assert.match(file, /^\.\/usr\/(bin|share)\//, file);
  assert.ok(files.includes(`./usr/bin/${settings.executable}`), 'the executable');
});

test("lintian, Debian's package checker, has nothing to say about the package", { timeout: 120000 }, async () => {
  // Tags go to stdout; stderr only carries lintian's notes about how it was run (e.g. as root).
  const { stdout } = await run('lintian', ['--tag-display-limit', '0', deb], { maxBuffer: 16 << 20 }).catch((e) => e);
  assert.equal(stdout.trim(), '');
});

// The app as `gio open` started it: not a child of the test, so it is found through the bus
// name it owns, and stopped by its process id.
async function appProcess(env) {
  const { stdout } = await run('gdbus', ['call', '--session', '--dest', 'org.freedesktop.DBus',
    '--object-path', '/org/freedesktop/DBus', '--method', 'org.freedesktop.DBus.GetConnectionUnixProcessID', APP_ID], { env });
  return Number(/\d+/.exec(stdout)[0]);
}

async function stopProcess(pid) {
  const alive = () => {
    try {
      process.kill(pid, 0);
      return true;
    } catch {
      return false;
    }
  };
  if (!alive()) return;
  process.kill(pid, 'SIGTERM');
  for (let i = 0; i < 50 && alive(); i++) await sleep(100);
  if (alive()) process.kill(pid, 'SIGKILL');
}

async function gioOpen(env, uri) {
  const gio = spawnGroup('gio', ['open', uri], { env, stdio: 'ignore' });
  const code = await new Promise((resolve) => gio.once('exit', resolve));
  assert.equal(code, 0, `gio open ${uri}`);
}

const link = (rest) => `${settings.deepLinkScheme}://${rest}`;

// A test world whose desktop has the package "installed": the unpacked root first in PATH and
// XDG_DATA_DIRS, and a notification server on the bus. `open(uri)` opens a link as the desktop
// does; the first one starts the app, whose window and process it then finds (the process is
// stopped when the test ends).
async function installedWorld(t) {
  const world = await TestWorld.create(t);
  const share = path.join(root, 'usr', 'share');
  const env = {
    ...world.baseEnv,
    PATH: `${path.join(root, 'usr', 'bin')}:${process.env.PATH}`,
    XDG_DATA_DIRS: `${share}:/usr/local/share:/usr/share`
  };
  const desktop = await world.startDesktopServices();
  const installed = { world, env, share, desktop, pid: null, win: null };
  t.after(() => installed.pid && stopProcess(installed.pid));
  installed.open = async (uri) => {
    await gioOpen(env, uri);
    if (installed.pid) return;
    installed.win = await waitFor(() => world.x.appWindow(settings.executable).then((w) => (w?.viewable ? w : null)), {
      timeout: 20000,
      what: "the installed app's main window"
    });
    installed.pid = await appProcess(env);
  };
  return installed;
}

test("the desktop takes the package's entry for tallowmere: links, and gio open with one starts the app on its page", { timeout: 90000 }, async (t) => {
  const installed = await installedWorld(t);
  const { world, env } = installed;
  const mime = (await run('gio', ['mime', `x-scheme-handler/${settings.deepLinkScheme}`], { env })).stdout;
  assert.match(mime, new RegExp(`Default application .*: ${APP_ID.replaceAll('.', '\\.')}\\.desktop`), mime);

  await installed.open(link('schedules'));
  const { win } = installed;
  await world.standIn.waitForReport((u) => u.pathname === '/schedules', { what: 'the schedules page' });
  await world.waitForTitle(win.id, TITLES.schedules);
  assert.equal(world.standIn.reportsWhere((u) => u.pathname === '/login').length, 0, 'the default page is not opened');
  // The window says which entry it belongs to, as the entry's StartupWMClass promises.
  const wmClass = (await world.x.exec('xprop', ['-id', String(win.id), 'WM_CLASS'])).trim();
  assert.match(wmClass, new RegExp(`"${settings.executable}"`), wmClass);
  await world.screenshot(win.id, 'installed app on the link page');
});

test('a second tallowmere: link opened on the desktop goes to the running installed app', { timeout: 90000 }, async (t) => {
  const installed = await installedWorld(t);
  const { world } = installed;
  await installed.open(link('schedules'));
  await world.waitForTitle(installed.win.id, TITLES.schedules);
  const first = installed.pid;

  await installed.open(link('schedules/42'));
  await world.standIn.waitForReport((u) => u.pathname === '/schedules/42', { what: "the second link's page" });
  await world.waitForTitle(installed.win.id, TITLES.schedule('42'));
  assert.equal(await appProcess(installed.env), first, 'the same process');
  assert.equal((await world.x.appWindows(settings.executable)).length, 1, 'one window');
});

test("a notification from the installed app carries the app's name and the package's icon", { timeout: 90000 }, async (t) => {
  const installed = await installedWorld(t);
  const { world, env, share, desktop } = installed;
  await installed.open(link(COMMANDS_PATH.slice(1)));
  const page = await world.standIn.waitForDriver((u) => u.pathname === COMMANDS_PATH, { what: 'the command page' });

  const sent = await page.invoke('desktop_notify', { title: 'Shift swap', body: 'Ana took your Tuesday shift' });
  assert.ok(sent.ok, JSON.stringify(sent));
  const [shown] = await desktop.waitForNotifications(1);
  assert.equal(shown.summary, 'Shift swap');
  // The portal (where GIO takes the machine for a sandbox) knows the app by its id instead.
  const entryId = shown.via === 'server' ? shown.hints['desktop-entry'] : APP_ID;
  if (shown.via === 'server') assert.equal(shown.app_name, settings.productName, "the app's name");
  assert.equal(entryId, APP_ID, 'the entry the server takes the icon from');

  // The bubble a notification server would draw for it, with the icon the entry names.
  const viewer = spawnGroup('/usr/bin/python3', [VIEWER, JSON.stringify({ ...shown, hints: { ...shown.hints, 'desktop-entry': entryId } })], {
    env,
    stdio: ['ignore', 'pipe', 'pipe']
  });
  t.after(() => stopGroup(viewer));
  let said = '';
  viewer.stdout.on('data', (d) => (said += d));
  viewer.stderr.on('data', (d) => (said += d));
  const events = () => said.split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
  const report = await waitFor(() => events().find((e) => e.event === 'shown'), { what: 'the notification viewer', last: () => said });
  assert.equal(report.entry, path.join(share, 'applications', `${APP_ID}.desktop`), "the package's entry");
  assert.equal(report.icon_name, APP_ID);
  assert.ok(report.icon_file?.startsWith(path.join(share, 'icons', 'hicolor') + path.sep), `the package's icon: ${report.icon_file}`);
  const bubble = await waitFor(() => world.x.appWindow('tm-notification-viewer').then((w) => (w?.viewable ? w : null)), {
    what: 'the notification bubble'
  });
  await sleep(500);
  await world.x.screenshot(bubble.id, path.join(world.output, 'notification-with-the-app-icon.png'));
  await writeFile(path.join(world.output, 'notification.json'), JSON.stringify({ shown, report }, null, 2));
});
