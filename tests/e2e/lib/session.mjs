// One test's world: a fresh HOME and XDG directories, its own session bus, its own stand-in
// service, and the shell processes it launched. Everything is stopped and removed when the
// test ends, pass or fail; logs and screenshots stay in the test-output folder.

import { spawn } from 'node:child_process';
import { mkdtemp, mkdir, rm, writeFile, readFile, appendFile } from 'node:fs/promises';
import { createWriteStream, existsSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startStandIn, DEFAULT_SETTINGS } from './standin.mjs';
import { X11 } from './x11.mjs';
import { waitFor, sleep } from './wait.mjs';
import { stopGroup } from './processes.mjs';

export const APP_ID = 'com.tallowmere.desktop';
const REPO = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');

export function binaryPath() {
  const binary = process.env.TM_E2E_BINARY;
  if (!binary) throw new Error('TM_E2E_BINARY is not set (run the suite through tests/e2e/run.sh <binary>)');
  if (!existsSync(binary)) throw new Error(`no shell binary at ${binary}`);
  return binary;
}

export function outputRoot() {
  return process.env.TM_E2E_OUTPUT || path.join(REPO, 'test-output', 'e2e');
}

// The build directory a binary came from: the one above it holding
// generated/build_settings.json, where the build writes its service hosts.
export function buildRoot(binary) {
  let dir = path.dirname(path.resolve(binary));
  for (let i = 0; i < 8; i++) {
    if (existsSync(path.join(dir, 'generated', 'build_settings.json'))) return dir;
    const parent = path.dirname(dir);
    if (parent === dir) break;
    dir = parent;
  }
  return null;
}

// The stand-in answers for the same names the binary was built with.
export function buildSettings(binary) {
  const root = buildRoot(binary);
  if (!root) return { ...DEFAULT_SETTINGS, version: '2.0.2' };
  const s = JSON.parse(readFileSync(path.join(root, 'generated', 'build_settings.json'), 'utf8'));
  return { serviceDomain: s.serviceDomain, lumeqHost: s.lumeqHost, vorrelHost: s.vorrelHost, version: s.version };
}

// Processes are started in their own process group and recorded in the suite's pid file, so
// the suite can stop whatever a crashed test left behind.
function track(child) {
  const file = process.env.TM_E2E_PIDFILE;
  if (file) appendFile(file, `${child.pid}\n`).catch(() => {});
}

function slug(text) {
  return text.replace(/[^A-Za-z0-9._-]+/g, '-').replace(/^-+|-+$/g, '').slice(0, 80) || 'test';
}

export class Shell {
  constructor(child, logFile, wmClass) {
    this.child = child;
    this.wmClass = wmClass;
    this.pid = child.pid;
    this.logFile = logFile;
    this.exit = new Promise((resolve) =>
      child.once('exit', (code, signal) => resolve({ code, signal, time: Date.now() }))
    );
  }

  get running() {
    return this.child.exitCode === null && this.child.signalCode === null;
  }
}

export class TestWorld {
  // `t` is a node:test context, or anything with a `name` and an `after(fn)` (the benchmark).
  // `display`: another virtual desktop than the suite's (e.g. one with a small screen).
  static async create(t, { standIn = true, binary = binaryPath(), display = process.env.DISPLAY } = {}) {
    const world = new TestWorld(t, binary, display);
    t.after(() => world.dispose());
    await world.init(standIn);
    return world;
  }

  constructor(t, binary, display) {
    this.t = t;
    this.binary = binary;
    this.settings = buildSettings(this.binary);
    this.display = display;
    if (!this.display) throw new Error('DISPLAY is not set (run the suite through tests/e2e/run.sh)');
    this.x = new X11(this.display);
    this.shells = [];
    this.launchCount = 0;
  }

  async init(withStandIn) {
    this.root = await mkdtemp(path.join(tmpdir(), 'tm-e2e-'));
    const dir = (name) => path.join(this.root, name);
    this.dirs = {
      home: dir('home'),
      data: dir('data'),
      config: dir('config'),
      cache: dir('cache'),
      state: dir('state'),
      runtime: dir('runtime')
    };
    for (const d of Object.values(this.dirs)) await mkdir(d, { recursive: true, mode: 0o700 });
    this.stateDir = path.join(this.dirs.data, APP_ID);
    this.output = path.join(outputRoot(), slug(this.t.name));
    await mkdir(this.output, { recursive: true });
    this.baseEnv = {
      PATH: process.env.PATH,
      LANG: 'C.UTF-8',
      HOME: this.dirs.home,
      XDG_DATA_HOME: this.dirs.data,
      XDG_CONFIG_HOME: this.dirs.config,
      XDG_CACHE_HOME: this.dirs.cache,
      XDG_STATE_HOME: this.dirs.state,
      XDG_RUNTIME_DIR: this.dirs.runtime,
      DISPLAY: this.display,
      GSK_RENDERER: 'cairo',
      GTK_A11Y: 'none',
      NO_AT_BRIDGE: '1'
    };
    await this.startBus();
    if (withStandIn) {
      this.standIn = await startStandIn(this.settings);
      this.baseEnv.TALLOWMERE_TEST_PROXY = this.standIn.proxyUrl;
      this.baseEnv.TALLOWMERE_TEST_CERT = this.standIn.certPath;
    }
  }

  // A session bus of this test's own, so that the single-instance name is never held by a
  // shell from another test. Its configuration activates no services (see the file).
  async startBus() {
    const config = path.join(REPO, 'scripts', 'session-bus.conf');
    const args = process.env.TM_E2E_SYSTEM_SERVICES === '1' ? ['--session'] : [`--config-file=${config}`];
    const bus = spawn('dbus-daemon', [...args, '--nofork', '--nopidfile', '--print-address=1'], {
      env: this.baseEnv,
      stdio: ['ignore', 'pipe', 'pipe'],
      detached: true
    });
    track(bus);
    this.bus = bus;
    const busLog = createWriteStream(path.join(this.output, 'dbus.log'));
    bus.stderr.pipe(busLog);
    const address = await new Promise((resolve, reject) => {
      let text = '';
      const timer = setTimeout(() => reject(new Error('dbus-daemon printed no address')), 10000);
      bus.stdout.on('data', (d) => {
        text += d;
        const line = text.split('\n')[0];
        if (text.includes('\n') && line) {
          clearTimeout(timer);
          resolve(line.trim());
        }
      });
      bus.once('exit', (code) => {
        clearTimeout(timer);
        reject(new Error(`dbus-daemon exited with ${code}`));
      });
    });
    this.baseEnv.DBUS_SESSION_BUS_ADDRESS = address;
  }

  statePath() {
    return path.join(this.stateDir, 'desktop-state.json');
  }

  windowStatePath() {
    return path.join(this.stateDir, '.window-state.json');
  }

  // Written the way the shell writes it: two-space indent, keys in this order.
  async writeState(record) {
    await mkdir(this.stateDir, { recursive: true });
    await writeFile(this.statePath(), JSON.stringify(record, null, 2));
  }

  async readState() {
    try {
      return JSON.parse(await readFile(this.statePath(), 'utf8'));
    } catch {
      return null;
    }
  }

  launch(args = [], { env = {}, binary = this.binary, wmClass } = {}) {
    const n = ++this.launchCount;
    const logFile = path.join(this.output, `${path.basename(binary)}-${n}.log`);
    const log = createWriteStream(logFile);
    const child = spawn(binary, args, {
      env: { ...this.baseEnv, ...env },
      stdio: ['ignore', 'pipe', 'pipe'],
      detached: true
    });
    track(child);
    child.stdout.pipe(log);
    child.stderr.pipe(log);
    const shell = new Shell(child, logFile, wmClass ?? path.basename(binary));
    this.shells.push(shell);
    return shell;
  }

  // The shell's main window, once it exists and satisfies `accept` (e.g. is mapped).
  async mainWindow(shell, { timeout = 15000, accept = (w) => w.viewable, what = 'the main window to show' } = {}) {
    return waitFor(
      async () => {
        if (!shell.running) throw new Error(`the shell exited (${JSON.stringify(await shell.exit)}); log: ${shell.logFile}`);
        const w = await this.x.appWindow(shell.wmClass);
        return w && accept(w) ? w : null;
      },
      { timeout, what, last: async () => (await this.x.appWindow(shell.wmClass).catch((e) => e.message)) ?? 'no window' }
    );
  }

  async waitForTitle(windowId, expected, { timeout = 20000 } = {}) {
    return waitFor(async () => ((await this.x.title(windowId)) === expected ? expected : null), {
      timeout,
      what: `the window title "${expected}"`,
      last: () => this.x.title(windowId)
    });
  }

  // Keeps a picture of the window once the web view has painted: more than a plain
  // background below the window-control band, and (unless the page animates) the same in two
  // captures in a row. The web
  // process paints a moment after the page's title and load events, so a capture taken at
  // once would often show the previous page.
  async screenshot(windowId, name, { animated = false, timeout = 10000 } = {}) {
    const file = path.join(this.output, `${slug(name)}.png`);
    const scratch = path.join(this.root, 'capture.png');
    let previous = null;
    const deadline = Date.now() + timeout;
    for (;;) {
      await this.x.screenshot(windowId, scratch);
      const image = await readFile(scratch);
      const { width, height } = await this.x.info(windowId);
      const body = `${width - 16}x${height - 76}+8+60`;
      const colours = Number((await this.x.exec('convert', [scratch, '-crop', body, '-format', '%k', 'info:'])).trim());
      const painted = colours > 2;
      if ((painted && (animated || (previous && image.equals(previous)))) || Date.now() > deadline) {
        await writeFile(file, image);
        return { file, painted };
      }
      previous = image;
      await sleep(250);
    }
  }

  async dispose() {
    for (const shell of this.shells) await stopGroup(shell.child);
    if (this.bus) await stopGroup(this.bus);
    if (this.standIn) {
      await writeFile(
        path.join(this.output, 'standin.json'),
        JSON.stringify({ requests: this.standIn.requests, reports: this.standIn.reports, tunnels: this.standIn.tunnels }, null, 2)
      ).catch(() => {});
      await this.standIn.close();
      await rm(this.standIn.dir, { recursive: true, force: true });
    }
    if (this.root) await rm(this.root, { recursive: true, force: true });
  }
}
