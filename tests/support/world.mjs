// One world of the end-to-end suite's tests and of the benchmarks: a fresh HOME and XDG
// directories, its own session bus, its own stand-in service, the shell processes it launched,
// and, when it asks for a screen size, a desktop of its own. Everything is stopped and removed
// when its owner ends, pass or fail; logs and screenshots stay in the test-output folder.
import { mkdtemp, mkdir, rm, writeFile, readFile } from 'node:fs/promises';
import { createWriteStream, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { buildSettings, testedBuild } from './build-settings.mjs';
import { TOOLKIT_ENV, startDesktop, startSessionBus } from './desktop.mjs';
import { startStandIn } from './stand-in.mjs';
import { X11 } from './x11.mjs';
import { startWaylandDesktop } from './wayland.mjs';
import { COMMANDS_PATH, TITLES } from './pages.mjs';
import { waitFor, sleep } from './wait.mjs';
import { spawnGroup, stopGroup } from './processes.mjs';
import { installAppEntry, installUrlHandlers } from './desktop-entries.mjs';
import { startDesktopServices, startDunst } from './desktop-services.mjs';
import { startStatusNotifierHost } from './status-notifier-host.mjs';
import { INSPECTOR_VARIABLE, InspectedPage, freePort, listTargets } from './inspector.mjs';
import { accessibilityTree, accessibleAction, focusedNode, startAccessibilityBus } from './accessibility.mjs';

export const APP_ID = buildSettings().appId;
const REPO = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

export function binaryPath() {
  const binary = process.env.TM_E2E_BINARY;
  if (!binary) throw new Error('TM_E2E_BINARY is not set (run the suite through tests/e2e/run.sh <binary>)');
  if (!existsSync(binary)) throw new Error(`no shell binary at ${binary}`);
  return binary;
}

export function outputRoot() {
  return process.env.TM_E2E_OUTPUT || path.join(REPO, 'test-output', 'e2e');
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
  // screen: { width, height } gives the test a desktop of its own with a screen of that size,
  // instead of the suite's. hosts: host names outside the service that the stand-in serves
  // too and the shell trusts its certificate for (foreign sites, sign-in hosts). inspector:
  // the shell's pages can be inspected (world.inspect), for the launch page. accessibility:
  // an accessibility bus on the world's session bus that GTK and the engine use
  // (world.accessibilityTree, world.accessibleAction), instead of none. wayland:
  // { compositor, width, height, scale }: the shell runs on a headless Wayland compositor of the
  // test's own (world.wayland, tests/support/wayland.mjs) with no X display at all.
  static async create(t, { standIn = true, binary = binaryPath(), screen, hosts = [], inspector = false, accessibility = false, wayland } = {}) {
    const world = new TestWorld(t, binary);
    t.after(() => world.dispose());
    await world.init(standIn, screen, hosts, inspector, wayland);
    if (accessibility) await world.startAccessibility();
    return world;
  }

  constructor(t, binary) {
    this.t = t;
    this.binary = binary;
    this.settings = buildSettings();
    this.shells = [];
    this.helpers = [];
    this.launchCount = 0;
  }

  async init(withStandIn, screen, hosts, inspector, wayland) {
    if (wayland) {
      this.display = undefined;
    } else if (screen) {
      this.desktop = await startDesktop({ ...screen, bus: false });
      this.display = this.desktop.display;
    } else {
      this.display = process.env.DISPLAY;
      if (!this.display) throw new Error('DISPLAY is not set (run the suite through tests/e2e/run.sh)');
    }
    if (!wayland) this.x = new X11(this.display);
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
      ...TOOLKIT_ENV,
      NO_AT_BRIDGE: '1'
    };
    await this.startBus();
    // After the bus: mutter serves its input and screen-cast interfaces on it.
    if (wayland) {
      delete this.baseEnv.DISPLAY;
      this.wayland = await startWaylandDesktop({
        ...wayland,
        env: this.baseEnv,
        dir: this.dirs.runtime,
        log: this.compositorLog()
      });
      Object.assign(this.baseEnv, this.wayland.env, { GDK_BACKEND: 'wayland' });
    }
    if (withStandIn) {
      this.standIn = await startStandIn(this.settings, { hosts });
      this.baseEnv.TALLOWMERE_TEST_PROXY = this.standIn.proxyUrl;
      this.baseEnv.TALLOWMERE_TEST_CERT = this.standIn.certPath;
      if (hosts.length) this.baseEnv.TALLOWMERE_TEST_HOSTS = hosts.join(',');
    }
    if (inspector) {
      this.inspectorPort = await freePort();
      this.baseEnv[INSPECTOR_VARIABLE] = `127.0.0.1:${this.inspectorPort}`;
    }
  }

  // The desktop knows the shell as an installed app: the build's entry in this world's data
  // home, starting the binary under test, which also makes it the handler of the shell's own
  // links (`gio open "<scheme>://..."`).
  installApp() {
    return installAppEntry({
      dataHome: this.dirs.data,
      configHome: this.dirs.config,
      buildDir: testedBuild().dir,
      appId: APP_ID,
      exec: this.binary,
      scheme: this.settings.deepLinkScheme
    });
  }

  // Default handlers for web and mail links that record what they were asked to open.
  installUrlHandlers() {
    return installUrlHandlers({ dataHome: this.dirs.data, configHome: this.dirs.config, dir: this.root });
  }

  // A notification server and launcher-entry listener on this world's bus.
  // `capabilities`: what the notification server announces, as for startDesktopServices.
  async startDesktopServices({ capabilities } = {}) {
    const services = await startDesktopServices({ env: this.baseEnv, appId: APP_ID, capabilities });
    this.helpers.push(() => services.stop());
    return services;
  }

  // Debian's dunst as this world's notification server (see startDunst).
  async startDunst() {
    const server = await startDunst({ env: this.baseEnv });
    this.helpers.push(() => server.stop());
    return server;
  }

  // A panel that shows status icons on this world's bus (a watcher with a host, or without one
  // until `addHost()`).
  async startStatusNotifierHost({ host = true } = {}) {
    const panel = await startStatusNotifierHost({ env: this.baseEnv, host });
    this.helpers.push(() => panel.stop());
    return panel;
  }

  // GTK's settings.ini in this world's config home, as { key: value }.
  async gtkSettings(values) {
    const dir = path.join(this.dirs.config, 'gtk-4.0');
    await mkdir(dir, { recursive: true });
    const lines = Object.entries(values).map(([key, value]) => `${key}=${value}`);
    await writeFile(path.join(dir, 'settings.ini'), `[Settings]\n${lines.join('\n')}\n`);
  }

  // The desktop's layout of title-bar buttons ("appmenu:close", ...) for the shells launched
  // after: GTK takes it from settings.ini on X11, and from GNOME's button-layout in GSettings
  // (here a key file of the world's own) where GNOME's schemas are installed and the display
  // is Wayland.
  async decorationLayout(layout) {
    await this.gtkSettings({ 'gtk-decoration-layout': layout });
    const dir = path.join(this.dirs.config, 'glib-2.0', 'settings');
    await mkdir(dir, { recursive: true });
    // Beside what else the key file holds (mutter's own settings for fractional scaling).
    const file = path.join(dir, 'keyfile');
    const others = (await readFile(file, 'utf8').catch(() => '')).replace(/\[org\/gnome\/desktop\/wm\/preferences\]\n[^[]*/, '');
    await writeFile(file, `${others}[org/gnome/desktop/wm/preferences]\nbutton-layout='${layout}'\n`);
    this.baseEnv.GSETTINGS_BACKEND = 'keyfile';
  }

  // A window's page through WebKit's inspector (create with inspector), once it shows a URL
  // that satisfies `accept`. The connection is made once per window and kept: it follows the
  // window from page to page, also to another site's web process.
  async inspect(accept, { timeout = 15000, what = 'an inspectable page' } = {}) {
    if (!this.inspectorPort) throw new Error('this world was created without the inspector');
    const target = await waitFor(async () => (await listTargets(this.inspectorPort)).find((t) => accept(t.url)), {
      timeout,
      what,
      last: async () => (await listTargets(this.inspectorPort)).map((t) => t.url)
    });
    this.inspected ??= new Map();
    let page = this.inspected.get(target.socket);
    if (!page) {
      page = await InspectedPage.connect(this.inspectorPort, target);
      this.inspected.set(target.socket, page);
      this.helpers.push(() => page.close());
    }
    return page;
  }

  // Where the compositor's messages go: compositor.log in the test's output.
  compositorLog() {
    const log = createWriteStream(path.join(this.output, 'compositor.log'));
    return (line) => log.writableEnded || log.write(`${line}\n`);
  }

  // A session bus of this test's own, so that the single-instance name is never held by a
  // shell from another test.
  async startBus() {
    this.bus = await startSessionBus({
      env: this.baseEnv,
      logFile: path.join(this.output, 'dbus.log'),
      systemServices: process.env.TM_E2E_SYSTEM_SERVICES === '1'
    });
    this.baseEnv.DBUS_SESSION_BUS_ADDRESS = this.bus.address;
  }

  // The accessibility bus for this world's programs, started before the shell: GTK looks for
  // it once, when it starts.
  async startAccessibility() {
    const bus = await startAccessibilityBus({ env: this.baseEnv });
    this.helpers.push(() => bus.stop());
    delete this.baseEnv.GTK_A11Y;
    delete this.baseEnv.NO_AT_BRIDGE;
    this.baseEnv.AT_SPI_BUS_ADDRESS = bus.address;
  }

  // What a screen reader sees on this world's accessibility bus (see accessibility.mjs).
  accessibilityTree() {
    return accessibilityTree(this.baseEnv);
  }

  accessibleAction(role, name, action) {
    return accessibleAction(this.baseEnv, role, name, action);
  }

  focusedNode() {
    return focusedNode(this.baseEnv);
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
    const child = spawnGroup(binary, args, {
      env: { ...this.baseEnv, ...env },
      stdio: ['ignore', 'pipe', 'pipe']
    });
    child.stdout.pipe(log);
    child.stderr.pipe(log);
    const shell = new Shell(child, logFile, wmClass ?? path.basename(binary));
    this.shells.push(shell);
    return shell;
  }

  // The shell's main window, once it exists and satisfies `accept` (e.g. is mapped).
  // A fresh shell, once its main window shows the service's sign-in page.
  async startOnSignIn() {
    const shell = this.launch();
    const win = await this.mainWindow(shell);
    await this.standIn.waitForReport((u) => u.pathname === '/login', { what: 'the sign-in page' });
    await this.waitForTitle(win.id, TITLES.login);
    return { shell, win };
  }

  // Starts the shell on the command page of `host` (remembered as the last location), and
  // gives the shell, its main window and the page's driver once the page is on screen.
  async startOnCommands(host, { env = {} } = {}) {
    await this.writeState({ lastUrl: `https://${host}${COMMANDS_PATH}`, zoom: null });
    const launched = Date.now();
    const shell = this.launch([], { env });
    const win = await this.mainWindow(shell);
    const page = await this.standIn.waitForDriver(
      (u, d) => u.hostname === host && u.pathname === COMMANDS_PATH && d.time >= launched,
      { what: 'the command page' }
    );
    await this.waitForTitle(win.id, TITLES.commands);
    return { shell, win, page };
  }

  async mainWindow(shell, { timeout = 15000, interval, accept = (w) => w.viewable, what = 'the main window to show' } = {}) {
    return waitFor(
      async () => {
        if (!shell.running) throw new Error(`the shell exited (${JSON.stringify(await shell.exit)}); log: ${shell.logFile}`);
        const w = await this.x.appWindow(shell.wmClass);
        return w && accept(w) ? w : null;
      },
      { timeout, interval, what, last: async () => (await this.x.appWindow(shell.wmClass).catch((e) => e.message)) ?? 'no window' }
    );
  }

  // A real click of the pointer in the middle of a box of the window's page (as
  // getBoundingClientRect gives it), for a window whose page starts at its top-left corner (the
  // main window), raised first: the page sees a user's gesture.
  async clickAt(windowId, { left, top, width, height }) {
    const { x, y } = await this.x.info(windowId);
    const at = [x + Math.round(left + width / 2), y + Math.round(top + height / 2)].map(String);
    // Raised first, so that the click lands in it rather than in a window over it; and a move
    // with --sync waits for the pointer to move, so it starts from elsewhere.
    await this.x.exec('xdotool', ['windowactivate', '--sync', String(windowId)]);
    await this.x.exec('xdotool', ['mousemove', String(Number(at[0]) + 1), String(Number(at[1]) + 1)]);
    await this.x.exec('xdotool', ['mousemove', '--sync', ...at, 'click', '1']);
  }

  // The page runs `action` from a button of its own that the pointer really clicks: what the
  // action asks for carries the user's gesture, as a page's own button or menu item gives it.
  async clickToRun(windowId, page, action) {
    const { value: box } = await page.run(`
      const button = Object.assign(document.createElement('button'), { textContent: 'go' });
      Object.assign(button.style, { position: 'fixed', left: '300px', top: '300px', width: '120px', height: '60px', zIndex: 9999 });
      button.onclick = () => { button.remove(); ${action} };
      document.body.append(button);
      const r = button.getBoundingClientRect();
      // Outside the service the shell's own strip sits above the page, whose viewport then
      // starts that much lower in the window.
      const above = Math.max(0, window.outerHeight - window.innerHeight);
      return { left: r.left, top: r.top + above, width: r.width, height: r.height };`);
    await this.clickAt(windowId, box);
  }

  async waitForTitle(windowId, expected, { timeout = 20000 } = {}) {
    return waitFor(async () => ((await this.x.title(windowId)) === expected ? expected : null), {
      timeout,
      what: `the window title "${expected}"`,
      last: () => this.x.title(windowId)
    });
  }

  // The window's geometry once it is the same in two looks 300 ms apart.
  async settledGeometry(id) {
    let last = null;
    return waitFor(async () => {
      const now = await this.x.info(id);
      const same = last && ['x', 'y', 'width', 'height'].every((k) => now[k] === last[k]);
      last = now;
      return same ? now : null;
    }, { interval: 300, what: 'the window to stop moving' });
  }

  // A drag as the user starts one: the button goes down on the page, the page asks for the
  // move (`startDrag`, whose outcome is given back), the pointer moves with the button held and
  // lets go. Gives where the window went. The window must have stopped moving first, and the
  // press must have reached the window before the move starts, as it has when a page reacts
  // to it.
  async dragWindow(win, startDrag, { dx = 140, dy = 90 } = {}) {
    const before = await this.settledGeometry(win.id);
    const x = before.x + 400;
    const y = before.y + 300;
    await this.x.exec('xdotool', ['mousemove', '--sync', String(x), String(y), 'mousedown', '1']);
    let outcome;
    try {
      await sleep(150);
      outcome = await startDrag();
      await sleep(150);
      for (let step = 1; step <= 10; step++) {
        await this.x.exec('xdotool', ['mousemove', '--sync', String(x + (dx * step) / 10), String(y + (dy * step) / 10)]);
        await sleep(30);
      }
    } finally {
      await this.x.exec('xdotool', ['mouseup', '1']);
    }
    await sleep(300);
    const after = await this.x.info(win.id);
    return { outcome, moved: { x: after.x - before.x, y: after.y - before.y } };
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
    for (const stop of this.helpers.splice(0)) await stop();
    for (const shell of this.shells) await stopGroup(shell.child);
    if (this.bus) await this.bus.stop();
    if (this.standIn) {
      await writeFile(path.join(this.output, 'standin.json'), JSON.stringify(this.standIn.log(), null, 2)).catch(() => {});
      await this.standIn.close();
    }
    if (this.desktop) await this.desktop.stop();
    if (this.wayland) await this.wayland.stop();
    // The engine's processes may still be finishing a cache write as they end.
    if (this.root) await rm(this.root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}
