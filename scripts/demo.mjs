// The demo: the test build of the shell on this desktop, against a stand-in of the service on
// this computer (tests/support/stand-in.mjs) serving the demo's pages
// (tests/support/demo-pages.mjs). Started by `scripts/run.sh --demo`, which installs and builds
// first; this script does neither.
//
//   node scripts/demo.mjs <test-build tallowmere> [arguments for the shell...]
//
// The shell keeps its data, settings, cache and downloads in a temporary folder of the demo's
// own, removed when the demo ends, so a Tallowmere of the user's own never sees the demo's
// state, nor the demo the user's. Quitting the shell (or Ctrl+C here, or the shell crashing)
// ends the demo: the shell's processes, the stand-in and any bus the demo started are stopped.

import { execFile } from 'node:child_process';
import { createWriteStream } from 'node:fs';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { buildDirFor, readBuildSettings } from '../tests/support/build-settings.mjs';
import { installAppEntry, installAppIcon } from '../tests/support/desktop-entries.mjs';
import { startSessionBus } from '../tests/support/desktop.mjs';
import { serveDemo } from '../tests/support/demo-pages.mjs';
import { spawnGroup } from '../tests/support/processes.mjs';
import { startStandIn } from '../tests/support/stand-in.mjs';
import { sleep } from '../tests/support/wait.mjs';

const execFileAsync = promisify(execFile);
const say = (line) => process.stdout.write(`${line}\n`);

const [binaryArg, ...shellArgs] = process.argv.slice(2);
if (!binaryArg) {
  console.error('usage: node scripts/demo.mjs <test-build tallowmere> [arguments for the shell...]');
  process.exit(2);
}
if (!process.env.DISPLAY && !process.env.WAYLAND_DISPLAY) {
  console.error('The demo shows the shell on this desktop, but there is none here');
  console.error('(neither DISPLAY nor WAYLAND_DISPLAY is set). Run it from a graphical session.');
  process.exit(0);
}
const binary = path.resolve(binaryArg);
const settings = readBuildSettings(buildDirFor(binary));
if (settings.serviceDomain === 'tallowmere.com') {
  console.error(`${binary} is a product build; the demo needs the test build (scripts/run.sh --demo makes it).`);
  process.exit(2);
}

// Whether a program on the session bus at `address` holds the app's name: a running shell,
// which a new one would hand its start to instead of showing its own window.
async function nameTaken(address) {
  try {
    const { stdout } = await execFileAsync('gdbus', ['call', '--session', '--dest', 'org.freedesktop.DBus',
      '--object-path', '/org/freedesktop/DBus', '--method', 'org.freedesktop.DBus.NameHasOwner', settings.appId],
    { env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: address } });
    return stdout.includes('true');
  } catch {
    return false;
  }
}

// The primary monitor's work area on X11, as the window manager tells it (_NET_WORKAREA), as
// { x, y, width, height }; null where it tells none or the display is not X11.
async function workArea() {
  if (!process.env.DISPLAY || process.env.WAYLAND_DISPLAY) return null;
  try {
    const { stdout } = await execFileAsync('xprop', ['-root', '-notype', '_NET_WORKAREA']);
    const [x, y, width, height] = (/=\s*([\d, ]+)/.exec(stdout)?.[1] ?? '').split(',').map(Number);
    return [x, y, width, height].every(Number.isFinite) && width > 0 && height > 0 ? { x, y, width, height } : null;
  } catch {
    return null;
  }
}

// A Tallowmere already running came up centred, where the shell puts a window it has no place
// for; the demo's would come up exactly on top of it. Its window starts lower and to the right
// instead: a place remembered in the demo's own data folder, which the shell goes back to.
const APART = 64;
async function placeApart(dataHome) {
  const area = await workArea();
  if (!area) return;
  const width = Math.min(settings.mainWindow.width, area.width);
  const height = Math.min(settings.mainWindow.height, area.height);
  const x = area.x + Math.max(0, Math.floor((area.width - width) / 2)) + APART;
  const y = area.y + Math.max(0, Math.floor((area.height - height) / 2)) + APART;
  const dir = path.join(dataHome, settings.appId);
  await mkdir(dir, { recursive: true, mode: 0o700 });
  await writeFile(path.join(dir, '.window-state.json'), JSON.stringify({ main: { width, height, x, y, maximized: false } }));
}

const stops = [];
let shell = null;
let ending = null;

// Stops everything the demo started, newest first; safe to call more than once.
function end(code) {
  ending ??= (async () => {
    if (shell) await stopShell(shell);
    for (const stop of stops.splice(0).reverse()) await stop().catch(() => {});
    process.exit(code);
  })();
  return ending;
}

// The shell quits on SIGTERM as from its Quit item; whatever of its process group is left then
// (the engine's processes) is ended too.
async function stopShell(child) {
  const signalGroup = (signal) => {
    try {
      process.kill(-child.pid, signal);
      return true;
    } catch {
      return false;
    }
  };
  if (child.exitCode === null && child.signalCode === null) {
    signalGroup('SIGTERM');
    const exited = new Promise((resolve) => child.once('exit', resolve));
    if ((await Promise.race([exited, sleep(5000).then(() => 'late')])) === 'late') signalGroup('SIGKILL');
    await exited;
  }
  if (signalGroup('SIGTERM')) {
    await sleep(500);
    signalGroup('SIGKILL');
  }
}

let interrupted = 0;
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.on(signal, () => {
    interrupted++;
    if (interrupted > 1 && shell) {
      try {
        process.kill(-shell.pid, 'SIGKILL');
      } catch {
        // Its process group has ended already.
      }
    }
    end(130);
  });
}

try {
  const root = await mkdtemp(path.join(tmpdir(), 'tallowmere-demo-'));
  stops.push(() => rm(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 }));
  const dirs = {
    data: path.join(root, 'data'),
    config: path.join(root, 'config'),
    cache: path.join(root, 'cache'),
    state: path.join(root, 'state'),
    downloads: path.join(root, 'Downloads')
  };
  for (const dir of Object.values(dirs)) await mkdir(dir, { recursive: true, mode: 0o700 });
  // The Downloads folder as the desktop names it (GLib reads it from user-dirs.dirs).
  await writeFile(path.join(dirs.config, 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${dirs.downloads}"\n`);
  // The app's desktop entry in the demo's data folder: the shell posts notifications only as an
  // installed app.
  await installAppEntry({ dataHome: dirs.data, buildDir: buildDirFor(binary), appId: settings.appId, exec: binary });
  // And its icon, which About shows as the app's logo (GTK's About dialog draws it at 128 pixels).
  for (const size of [48, 128]) await installAppIcon({ dataHome: dirs.data, appId: settings.appId, size });

  const standIn = await startStandIn(settings, { hosts: [settings.signInHosts[0]] });
  const demo = serveDemo(standIn, { downloads: dirs.downloads });
  stops.push(async () => {
    demo.stop();
    await standIn.close();
  });

  // The desktop's own session bus, unless there is none or a Tallowmere (another demo, or the
  // user's own) already holds the app's name on it: then a bus of the demo's own, so that the
  // demo's pages never go to that one. Notifications and the status icon need the desktop's bus.
  let bus = process.env.DBUS_SESSION_BUS_ADDRESS;
  let own = '';
  if (!bus || (await nameTaken(bus))) {
    own = bus ? 'a Tallowmere is already running on this desktop' : 'there is no session bus';
    if (bus) await placeApart(dirs.data);
    const session = await startSessionBus({ env: process.env });
    stops.push(() => session.stop());
    bus = session.address;
  }

  const env = {
    ...process.env,
    DBUS_SESSION_BUS_ADDRESS: bus,
    XDG_DATA_HOME: dirs.data,
    XDG_CONFIG_HOME: dirs.config,
    XDG_CACHE_HOME: dirs.cache,
    XDG_STATE_HOME: dirs.state,
    TALLOWMERE_TEST_PROXY: standIn.proxyUrl,
    TALLOWMERE_TEST_CERT: standIn.certPath,
    TALLOWMERE_TEST_HOSTS: demo.provider
  };
  const logFile = path.join(root, 'shell.log');
  say('Tallowmere demo: the test build of the shell against a stand-in of the service on this computer.');
  say(`The demo's folder (data, settings, cache, the shell's log): ${root}`);
  say(`Downloads go to ${dirs.downloads}. The folder is removed when the demo ends.`);
  if (own) say(`The shell runs on a session bus of the demo's own (${own}): notifications and the status icon stay off your desktop.`);
  say('Quit the app (Ctrl+Q, or Quit in its menu) or press Ctrl+C here to end the demo.');

  const log = createWriteStream(logFile);
  shell = spawnGroup(binary, shellArgs, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  shell.stdout.pipe(log);
  shell.stderr.pipe(log);
  shell.once('error', (error) => {
    console.error(`The shell could not start: ${error.message}`);
    end(1);
  });
  shell.once('exit', async (code, signal) => {
    if (signal && !interrupted) {
      console.error(`The shell stopped (${signal}); its last words:`);
      const text = await readFile(logFile, 'utf8').catch(() => '');
      console.error(text.split('\n').slice(-20).join('\n'));
    }
    say('The demo has ended.');
    end(signal ? 1 : code ?? 0);
  });
} catch (error) {
  console.error(`The demo could not start: ${error.stack || error}`);
  await end(1);
}
