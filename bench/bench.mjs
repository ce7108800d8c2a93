// Start-up and memory of the shell next to what a user would pick instead: a bare GTK4 +
// WebKitGTK window (the engine the shell is built on, and nothing else) and Chromium's app mode
// (`--app`, what "install as app" and Electron-style shells are made of). All three reach the
// same stand-in service through the same local proxy, trusting the same test certificate, on
// the same virtual desktop; the peers open the service's sign-in page directly, as a user's
// would, and the shell goes through its launch page as it does for users.
//
// usage: node bench/bench.mjs <path-to-tallowmere> <helper dir> [options]  (bench/run.sh)
//   --runs=N            cold starts of each program, interleaved (default 5)
//   --hidden-runs=N     shell starts whose main window is then closed (default 3)
//   --hidden-seconds=S  how long the closed main window stays hidden (default 60)
//   --busy-minutes=M    how long each program runs the busy page (default 10; 0 skips it)
//   --busy-runs=N       rounds of the busy page (default 1)
//   --soak-minutes=M    how long the shell's busy run lasts, sampled every minute (default 60;
//                       0 ends it with the busy page's)
//   --hidden-minutes=M  how long the shell stays hidden on the busy page (default 10; 0 skips it)
//   --cpu-seconds=S     how long the CPU time is taken, shown and hidden (default 60)
//   --frame-ms=MS       how long the window's pixels are looked at after it is mapped (default
//                       2000; 0 looks at none)
//   --warm=0|1          a second start in each start's world after a quit (default 1)
//   --wayland=LIST      the compositors the start-up rows are taken on too (default weston;
//                       weston, mutter, or none)
//   --wayland-runs=N    starts of each program on each of them (default: runs)
//   --out=FILE          where the raw figures go (JSON)
//
// Every start is cold: fresh HOME, XDG directories (so a fresh Chromium profile), session bus
// and stand-in. Times run from the moment the process is spawned; memory is the sum of Pss over
// the process tree (every process the program started, found by parent and by process group).

import { execFile, spawn } from 'node:child_process';
import { createHash, X509Certificate } from 'node:crypto';
import { mkdir, readFile, readdir, writeFile } from 'node:fs/promises';
import { availableParallelism, cpus, totalmem } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { buildDirFor, readBuildSettings } from '../tests/support/build-settings.mjs';
import { startDesktop } from '../tests/support/desktop.mjs';
import { onLines } from '../tests/support/processes.mjs';
import { sleep } from '../tests/support/wait.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const run = promisify(execFile);
const IDLE_MS = 3000;
const WINDOW = { width: 1360, height: 880 };
const BUSY_DATA_PATH = '/__busy-data';

const [binaryArg, helperDir, ...flags] = process.argv.slice(2);
const option = (name, fallback) => {
  const flag = flags.find((f) => f.startsWith(`--${name}=`));
  return flag === undefined ? fallback : flag.slice(name.length + 3);
};
if (!binaryArg || !helperDir) {
  console.error('usage: bench/run.sh <path-to-tallowmere> [options]');
  process.exit(2);
}
const shellBinary = path.resolve(binaryArg);
const runs = Number(option('runs', 5));
const hiddenRuns = Number(option('hidden-runs', 3));
const hiddenSeconds = Number(option('hidden-seconds', 60));
const busyMinutes = Number(option('busy-minutes', 10));
const busyRuns = Number(option('busy-runs', 1));
const soakMinutes = Number(option('soak-minutes', 60));
const hiddenMinutes = Number(option('hidden-minutes', 10));
const cpuSeconds = Number(option('cpu-seconds', 60));
const frameMs = Number(option('frame-ms', 2000));
const warm = option('warm', '1') !== '0';
const waylandCompositors = option('wayland', 'weston').split(',').filter((c) => c && c !== 'none');
const waylandRuns = Number(option('wayland-runs', runs));
const outFile = option('out', '');
const bareBinary = path.join(helperDir, 'bare_webview');
const mapwatchBinary = path.join(helperDir, 'mapwatch');
const chromiumBinary = option('chromium', 'chromium');

let settings;
try {
  const root = buildDirFor(shellBinary);
  settings = readBuildSettings(root);
  // The test worlds read the build's identity when their module loads.
  process.env.TM_BUILD_DIR = root;
} catch (error) {
  console.error(error.message);
  process.exit(2);
}
const { TestWorld } = await import('../tests/support/world.mjs');
const { REPORTER } = await import('../tests/support/pages.mjs');
const signInUrl = `https://${settings.serviceDomain}/login`;

// ---- processes and memory

async function processTable() {
  const table = [];
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = await readFile(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      table.push({ pid: Number(name), ppid: Number(fields[1]), pgid: Number(fields[2]) });
    } catch {
      // The process ended since the listing.
    }
  }
  return table;
}

// The program's processes: its descendants, and whatever else runs in its process group (a
// helper that detached from its parent, such as Chromium's crash handler).
async function treeOf(pid) {
  const table = await processTable();
  const out = new Set([pid]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const p of table) {
      if (!out.has(p.pid) && (out.has(p.ppid) || p.pgid === pid)) {
        out.add(p.pid);
        grew = true;
      }
    }
  }
  return [...out];
}

async function memoryOf(pid) {
  const procs = [];
  for (const p of await treeOf(pid)) {
    try {
      const rollup = await readFile(`/proc/${p}/smaps_rollup`, 'utf8');
      const kb = (key) => Number((new RegExp(`^${key}:\\s+(\\d+) kB`, 'm').exec(rollup) || [])[1] || 0);
      const comm = (await readFile(`/proc/${p}/comm`, 'utf8')).trim();
      procs.push({ pid: p, comm, pssKb: kb('Pss'), rssKb: kb('Rss'), anonKb: kb('Pss_Anon') });
    } catch {
      // The process ended since the listing.
    }
  }
  const sum = (k) => procs.reduce((a, p) => a + p[k], 0) / 1024;
  return { pssMb: sum('pssKb'), rssMb: sum('rssKb'), anonMb: sum('anonKb'), procs };
}


// CPU time (utime + stime, in clock ticks) of each process of the tree, with the time of the
// children each has waited for, so that a helper ending between two looks is still counted.
async function cpuTicksOf(pid) {
  const ticks = new Map();
  for (const p of await treeOf(pid)) {
    try {
      const stat = await readFile(`/proc/${p}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks.set(p, Number(f[11]) + Number(f[12]) + Number(f[13]) + Number(f[14]));
    } catch {
      // The process ended since the listing.
    }
  }
  return ticks;
}

// Linux reports /proc times in USER_HZ, 100 a second on every architecture Debian builds.
const TICKS_PER_SECOND = 100;

// CPU time the tree spent over `seconds` from now, in milliseconds, and as a share of one core.
async function cpuOver(pid, seconds) {
  const before = await cpuTicksOf(pid);
  const start = Date.now();
  await sleep(seconds * 1000);
  const after = await cpuTicksOf(pid);
  const wall = Date.now() - start;
  let ticks = 0;
  for (const [p, t] of after) ticks += t - (before.get(p) ?? 0);
  const ms = (ticks * 1000) / TICKS_PER_SECOND;
  return { cpuMs: ms, wallMs: wall, corePct: (100 * ms) / wall };
}

// Resolves with the time (ms since the epoch) a window of the class is mapped, seen from X
// events rather than by polling; and, with `frameMs`, with what the window showed from then on
// (mapwatch.c): every change of the colours at its 3 x 3 points, with the time and the number
// of times the program had drawn into it.
async function startMapwatch(display, wmClass, frameMs = 0) {
  const args = frameMs > 0 ? [wmClass, String(frameMs)] : [wmClass];
  const child = spawn(mapwatchBinary, args, { env: { ...process.env, DISPLAY: display }, stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = [];
  onLines(child.stdout, (line) => lines.push(line));
  const exited = new Promise((resolve) => child.once('exit', resolve));
  while (lines[0] !== 'ready') {
    if (child.exitCode !== null) throw new Error('mapwatch failed to start');
    await sleep(5);
  }
  const mappedAt = (async () => {
    while (lines.length < 2 && child.exitCode === null) await sleep(2);
    return lines.length >= 2 ? Number(lines[1]) : NaN;
  })();
  const frames = async () => {
    await exited;
    return lines.filter((l) => l.startsWith('frame ')).map((l) => {
      const [, time, draws, ...colours] = l.split(' ');
      return { time: Number(time), draws: Number(draws), colours };
    });
  };
  return {
    mapped: (ms = 30000) => Promise.race([mappedAt, sleep(ms).then(() => NaN)]),
    // Once it has looked for as long as it was asked to (or at once, when it was stopped).
    frames,
    stop: () => child.kill()
  };
}

// ---- what the window shows first

// The launch page's background (dist/index.html) in each preference.
const LAUNCH_PAGE_COLOUR = { light: 'ffffff', dark: '0b0d12' };
const channels = (hex) => [0, 2, 4].map((i) => parseInt(hex.slice(i, i + 2), 16));
// White-ish or black-ish: what a window that ignores the preference shows.
function tone(hex) {
  const c = channels(hex);
  if (c.every((v) => v >= 0xe0)) return 'light';
  if (c.every((v) => v <= 0x30)) return 'dark';
  return 'other';
}
// What most of the points show.
function frameColour(colours) {
  const counts = new Map();
  for (const c of colours) if (c !== '-') counts.set(c, (counts.get(c) ?? 0) + 1);
  return [...counts].sort((a, b) => b[1] - a[1])[0]?.[0] ?? null;
}
const near = (a, b) => channels(a).every((v, i) => Math.abs(v - channels(b)[i]) <= 3);

// The colours the window went through from its map to the first service page's load: what it
// showed when mapped, the first colour the program drew (mapwatch paints the desktop below grey,
// so that a point still showing it is one the program has not drawn), and how many drawn frames
// had the wrong tone for the preference (white in dark, black in light). Frames after the
// service page's load are the service's own.
const DESKTOP_GREY = '808080';
function firstFrames(frames, { mappedAt, loadedAt, scheme }) {
  const seen = frames
    .filter((f) => f.time < loadedAt)
    .map((f) => ({ ms: Math.round(f.time - mappedAt), colour: frameColour(f.colours) }))
    .filter((f) => f.colour);
  const drawn = seen.filter((f) => f.colour !== DESKTOP_GREY);
  const wrong = scheme === 'dark' ? 'light' : 'dark';
  const first = drawn[0]?.colour ?? null;
  return {
    scheme,
    atMap: seen[0]?.colour === DESKTOP_GREY ? 'not drawn' : (seen[0]?.colour ?? null),
    first,
    firstIsLaunchPage: first !== null && near(first, LAUNCH_PAGE_COLOUR[scheme]),
    againstPreference: drawn.filter((f) => tone(f.colour) === wrong).length,
    sequence: seen.map((f) => `${f.ms} ms #${f.colour}`)
  };
}

// ---- the three programs

// Chromium trusts the stand-in's certificate by its public key, the switch meant for this
// (it takes effect with a profile directory of its own, which every run has anyway).
async function spkiHash(certPath) {
  const cert = new X509Certificate(await readFile(certPath));
  return createHash('sha256').update(cert.publicKey.export({ type: 'spki', format: 'der' })).digest('base64');
}

const WM_CLASS = { shell: path.basename(shellBinary), bare: 'bare_webview', 'bare-cpu': 'bare_webview', chromium: 'Chromium' };

// The bare window once more, drawing the way the shell draws where there is no GPU (no
// compositing, no OpenGL in GTK or the engine): what is left between the two is the shell's
// own cost.
const CPU_DRAWING = { WEBKIT_DISABLE_COMPOSITING_MODE: '1', WEBKIT_DISABLE_DMABUF_RENDERER: '1', GDK_DEBUG: 'gl-disable' };

async function launch(kind, world) {
  if (kind === 'shell') return { start: Date.now(), proc: world.launch([], { binary: shellBinary }) };
  if (kind === 'bare' || kind === 'bare-cpu') {
    // The hosts the bare window trusts the test certificate for.
    const args = [signInUrl, settings.serviceDomain, settings.lumeqHost, settings.vorrelHost];
    const env = kind === 'bare-cpu' ? CPU_DRAWING : {};
    return { start: Date.now(), proc: world.launch(args, { binary: bareBinary, env }) };
  }
  const args = [
    `--app=${signInUrl}`,
    `--user-data-dir=${path.join(world.dirs.config, 'chromium-profile')}`,
    `--window-size=${WINDOW.width},${WINDOW.height}`,
    `--proxy-server=${world.standIn.proxyUrl}`,
    `--ignore-certificate-errors-spki-list=${await spkiHash(world.standIn.certPath)}`,
    '--no-first-run',
    '--no-default-browser-check',
    '--password-store=basic'
  ];
  if (world.wayland) args.push('--ozone-platform=wayland');
  // Chromium will not start as root with its sandbox; the benchmark machines run as root.
  if (process.getuid() === 0) args.push('--no-sandbox');
  return { start: Date.now(), proc: world.launch(args, { binary: chromiumBinary }) };
}

async function newWorld(name, options = {}) {
  const disposers = [];
  const world = await TestWorld.create({ name, after: (fn) => disposers.push(fn) }, { binary: shellBinary, ...options });
  return { world, dispose: async () => { for (const fn of disposers.reverse()) await fn(); } };
}

// The desktop prefers dark: GTK's setting, as the shell and the bare window read it (and the
// GTK 3 one, which Chromium's GTK integration reads).
async function preferDark(world) {
  await world.gtkSettings({ 'gtk-application-prefer-dark-theme': 'true' });
  await mkdir(path.join(world.dirs.config, 'gtk-3.0'), { recursive: true });
  await writeFile(path.join(world.dirs.config, 'gtk-3.0', 'settings.ini'), '[Settings]\ngtk-application-prefer-dark-theme=true\n');
}

const isSignIn = (u) => u.pathname === '/login';

// The steps of one start, from the stand-in's log (this start's entries only): the first
// tunnel through the proxy (the network process's first connection), the launch page's
// reachability probe (the shell's launch page running; no other program sends one), and the
// sign-in page's request.
function stepsOf(world, start) {
  const since = (log) => log.find((e) => e.time >= start);
  const tunnel = since(world.standIn.tunnels);
  const probe = since(world.standIn.probes);
  const requested = world.standIn.requests.find((r) => r.time >= start && r.path === '/login');
  return {
    tunnelMs: tunnel ? tunnel.time - start : NaN,
    launchMs: probe ? probe.time - start : NaN,
    requestedMs: requested ? requested.time - start : NaN
  };
}

// One start in a world: spawn to the sign-in page loaded (the page's own load event, by its
// clock), the window mapped and what it showed first. Only reports from this start count.
async function startOnce(kind, world, scheme) {
  const mapwatch = world.x ? await startMapwatch(world.display, WM_CLASS[kind], frameMs) : null;
  const weston = world.wayland?.compositor === 'weston' ? await westonWatch(world) : null;
  const shownAt = mapwatch ? mapwatch.mapped() : weston?.shown(30000);
  const { proc, start } = await launch(kind, world);
  try {
    const load = await world.standIn.waitForReport((u, r) => isSignIn(u) && r.kind === 'load' && r.time >= start, { timeout: 60000 });
    const result = { loadedMs: load.time - start, ...stepsOf(world, start) };
    if (shownAt) {
      const shown = await shownAt;
      result.shownMs = shown - start;
      if (mapwatch && frameMs > 0) result.frames = firstFrames(await mapwatch.frames(), { mappedAt: shown, loadedAt: load.time, scheme });
    }
    return { proc, start, result };
  } finally {
    mapwatch?.stop();
    await weston?.stop();
  }
}

// Quits as a user does: the shell with Ctrl+Q (closing its window only hides it), the others
// by closing their window; on Wayland, where nothing here types or closes, with SIGTERM, which
// all three take as a quit. Resolves once every process of the tree has ended.
async function quit(kind, world, proc) {
  const tree = await treeOf(proc.child.pid);
  if (world.x) {
    const win = await world.x.appWindow(WM_CLASS[kind]);
    if (kind === 'shell') await world.x.key(win.id, 'ctrl+q');
    else await world.x.close(win.id);
  } else {
    process.kill(proc.child.pid, 'SIGTERM');
  }
  const alive = (p) => {
    try {
      process.kill(p, 0);
      return true;
    } catch {
      return false;
    }
  };
  const deadline = Date.now() + 20000;
  while (tree.some(alive) && Date.now() < deadline) await sleep(50);
  if (tree.some(alive)) throw new Error(`${kind} did not quit within 20 s`);
}

// A cold start: spawn to the sign-in page loaded, its window mapped and what it showed first,
// and the memory once it is idle. For the shell also its own steps, from the stand-in's log:
// the launch page running (its reachability probe arrives), and the service's page requested.
// With `warm`, then a quit and a second start in the same world (the file cache and the
// engine's caches in the world's folders warm), timed the same way.
async function measureStart(kind, n, { scheme = 'light', afterIdle, warm: warmStart = false, wayland } = {}) {
  const { world, dispose } = await newWorld(`bench-${kind}-${n}${wayland ? `-${wayland.compositor}` : ''}-${scheme}`, wayland ? { wayland } : {});
  try {
    if (scheme === 'dark') await preferDark(world);
    const { proc, result: first } = await startOnce(kind, world, scheme);
    await world.standIn.waitForReport((u, r) => isSignIn(u) && r.kind === 'settled', { timeout: 30000 });
    await sleep(IDLE_MS);
    const memory = await memoryOf(proc.child.pid);
    const result = { kind, run: n, scheme, ...first, pssMb: memory.pssMb, rssMb: memory.rssMb, anonMb: memory.anonMb, procs: memory.procs };
    if (afterIdle) Object.assign(result, await afterIdle({ world, proc, memory }));
    if (warmStart) {
      await quit(kind, world, proc);
      const again = (await startOnce(kind, world, scheme)).result;
      result.warmLoadedMs = again.loadedMs;
      result.warmShownMs = again.shownMs;
      result.warmFrames = again.frames;
      result.warmTunnelMs = again.tunnelMs;
      result.warmLaunchMs = again.launchMs;
      result.warmRequestedMs = again.requestedMs;
    }
    return result;
  } finally {
    await dispose();
  }
}

// After the idle measurement: the main window closed (so hidden), its memory while hidden,
// and how long it takes to show again (a second start hands over to the first).
async function hideAndReveal({ world, proc, memory }) {
  const win = await world.mainWindow(proc);
  const closedAt = Date.now();
  await world.x.close(win.id);
  await sleep(closedAt + hiddenSeconds * 1000 - Date.now());
  const hidden = await memoryOf(proc.child.pid);
  const loadsBefore = world.standIn.reportsWhere((u, r) => isSignIn(u) && r.kind === 'load').length;
  const mapwatch = await startMapwatch(world.display, path.basename(shellBinary));
  const shownAt = mapwatch.mapped(10000);
  const start = Date.now();
  world.launch([], { binary: shellBinary });
  const shown = await shownAt;
  mapwatch.stop();
  await sleep(1500);
  const reloaded = world.standIn.reportsWhere((u, r) => isSignIn(u) && r.kind === 'load').length > loadsBefore;
  return {
    visiblePssMb: memory.pssMb,
    hiddenPssMb: hidden.pssMb,
    hiddenRatio: hidden.pssMb / memory.pssMb,
    hiddenProcs: hidden.procs,
    revealMs: shown - start,
    reloadedOnReveal: reloaded
  };
}

// A page that keeps the engine busy: a grid whose cells change every frame and a fetch of a
// small JSON document every two seconds, as a live schedule does.
function busyPage() {
  return `<!doctype html><html><head><meta charset="utf-8"><title>Busy | Stand-in Service</title>
<style>.grid{display:grid;grid-template-columns:repeat(40,1fr);font:11px sans-serif}.on{background:#def}</style></head>
<body><div class="grid" id="grid"></div><script>
const grid = document.getElementById('grid');
for (let i = 0; i < 4000; i++) { const c = document.createElement('div'); c.textContent = i; grid.appendChild(c); }
let frame = 0;
function tick() {
  frame++;
  for (let k = 0; k < 40; k++) {
    const cell = grid.children[(frame * 41 + k * 97) % grid.children.length];
    cell.textContent = String(frame + k);
    cell.classList.toggle('on');
  }
  requestAnimationFrame(tick);
}
requestAnimationFrame(tick);
let kept = [];
setInterval(async () => {
  const data = await (await fetch('${BUSY_DATA_PATH}?n=' + frame, { cache: 'no-store' })).json();
  kept = data.rows.slice(0, 50);
}, 2000);
</script>${REPORTER}</body></html>`;
}


// Weston says when a program's window is first drawn on screen: the first commit with damage
// of a top-level surface, from its timeline (one program runs in each world's compositor).
// The timeline's clock is CLOCK_MONOTONIC (not the raw clock, which runs apart from it by as
// much as NTP has slewed the system's); its distance to the wall clock is read once per start,
// by a program that reads both at once.
async function westonWatch(world) {
  const { stdout } = await run('python3', ['-c', 'import time; m = time.clock_gettime(time.CLOCK_MONOTONIC); print((time.time() - m) * 1000)']);
  const offset = Number(stdout);
  const topLevels = new Set();
  let shownAt = NaN;
  const stop = await world.wayland.followTimeline((e) => {
    if (e.type === 'weston_surface' && /^top-level window/.test(e.desc ?? '')) topLevels.add(e.id);
    else if (e.N === 'core_commit_damage' && topLevels.has(e.ws) && Number.isNaN(shownAt)) shownAt = e.T[0] * 1000 + e.T[1] / 1e6 + offset;
  });
  // weston-debug binds to the stream a moment after it starts.
  await sleep(300);
  return {
    shown: async (ms = 10000) => {
      const deadline = Date.now() + ms;
      while (Number.isNaN(shownAt) && Date.now() < deadline) await sleep(10);
      return shownAt;
    },
    stop
  };
}

// The memory of the tree at the given minutes from `from`, sampled at each whole minute besides.
async function sampleMemory(pid, from, points) {
  const last = Math.max(...points);
  const at = [...new Set([...Array.from({ length: Math.floor(last) }, (_, i) => i + 1), ...points])].sort((a, b) => a - b);
  const samples = [];
  for (const min of at) {
    await sleep(from + min * 60000 - Date.now());
    samples.push({ min, atS: Math.round((Date.now() - from) / 1000), pssMb: (await memoryOf(pid)).pssMb });
  }
  return samples;
}

// Lets the engine settle after a page load before CPU time is taken.
const SETTLE_MS = 10000;
// What the shell does right after a close (saving its state, hiding) is not "while hidden".
const AFTER_CLOSE_MS = 5000;

async function busyWorld(kind, name) {
  const made = await newWorld(name);
  const rows = Array.from({ length: 400 }, (_, i) => ({ id: i, shift: `Shift ${i}`, start: '08:00', end: '16:00' }));
  made.world.standIn.setServicePage(settings.serviceDomain, '/login', busyPage());
  made.world.standIn.setServicePage(settings.serviceDomain, BUSY_DATA_PATH, JSON.stringify({ rows }), 'application/json');
  return made;
}

// A program on the busy page for `--busy-minutes`; the shell for `--soak-minutes` when that is
// longer, its memory sampled every minute, the sample at `--busy-minutes` being its busy figure.
async function measureBusy(kind, n) {
  const { world, dispose } = await busyWorld(kind, `bench-busy-${kind}-${n}`);
  try {
    const { proc } = await launch(kind, world);
    await world.standIn.waitForReport((u, r) => isSignIn(u) && r.kind === 'load', { timeout: 60000 });
    const loaded = Date.now();
    const soak = kind === 'shell' && soakMinutes > busyMinutes;
    const samples = await sampleMemory(proc.child.pid, loaded, soak ? [busyMinutes, soakMinutes] : [busyMinutes]);
    const busy = samples.find((s) => s.min === busyMinutes);
    const memory = await memoryOf(proc.child.pid);
    const fetches = world.standIn.requests.filter((r) => r.path === BUSY_DATA_PATH).length;
    const result = { kind, run: n, minutes: busyMinutes, pssMb: busy.pssMb, rssMb: memory.rssMb, anonMb: memory.anonMb, fetches, samples, procs: memory.procs };
    if (soak) Object.assign(result, { soakMinutes, soakPssMb: samples.at(-1).pssMb, soakRatio: samples.at(-1).pssMb / busy.pssMb });
    return result;
  } finally {
    await dispose();
  }
}

// The shell on the busy page: its tree's CPU time over `--cpu-seconds` while the main window
// is shown, then closed (so hidden) as a user closes it, the same while hidden; its memory
// when the window was closed and every minute after, for `--hidden-minutes`.
async function measureHiddenBusy(n) {
  const { world, dispose } = await busyWorld('shell', `bench-hidden-busy-${n}`);
  try {
    const { proc } = await launch('shell', world);
    await world.standIn.waitForReport((u, r) => isSignIn(u) && r.kind === 'load', { timeout: 60000 });
    const win = await world.mainWindow(proc);
    await sleep(SETTLE_MS);
    const shown = await cpuOver(proc.child.pid, cpuSeconds);
    await world.x.close(win.id);
    const closedAt = Date.now();
    await world.mainWindow(proc, { accept: (w) => !w.viewable, what: 'the main window to hide' });
    const atHide = await memoryOf(proc.child.pid);
    await sleep(closedAt + AFTER_CLOSE_MS - Date.now());
    const hidden = await cpuOver(proc.child.pid, cpuSeconds);
    const minutes = Math.max(hiddenMinutes, (AFTER_CLOSE_MS + cpuSeconds * 1000) / 60000);
    const samples = await sampleMemory(proc.child.pid, closedAt, [minutes]);
    const fetches = world.standIn.requests.filter((r) => r.path === BUSY_DATA_PATH).length;
    return {
      kind: 'shell',
      run: n,
      cpuSeconds,
      shownCpuMs: shown.cpuMs,
      shownCorePct: shown.corePct,
      hiddenCpuMs: hidden.cpuMs,
      hiddenCorePct: hidden.corePct,
      cpuRatio: hidden.cpuMs / shown.cpuMs,
      hiddenMinutes: minutes,
      atHidePssMb: atHide.pssMb,
      hiddenPssMb: samples.at(-1).pssMb,
      hiddenRatio: samples.at(-1).pssMb / atHide.pssMb,
      fetches,
      samples
    };
  } finally {
    await dispose();
  }
}
// ---- figures

const quantile = (xs, q) => {
  const s = xs.filter((x) => Number.isFinite(x)).sort((a, b) => a - b);
  if (!s.length) return NaN;
  const at = (s.length - 1) * q;
  return s[Math.floor(at)] + (s[Math.ceil(at)] - s[Math.floor(at)]) * (at - Math.floor(at));
};
const median = (xs) => quantile(xs, 0.5);
const spread = (xs) => [quantile(xs, 0), quantile(xs, 1)];

const KINDS = ['shell', 'bare', 'bare-cpu', 'chromium'];
function summarise(results, key) {
  const out = {};
  for (const kind of KINDS) {
    const xs = results.filter((r) => r.kind === kind).map((r) => r[key]).filter((x) => Number.isFinite(x));
    if (xs.length) out[kind] = { median: median(xs), min: spread(xs)[0], max: spread(xs)[1], n: xs.length };
  }
  return out;
}

// What each program showed first, in each preference: the first colours drawn (how many
// starts began with each), the colour on screen at the map, and the starts that showed a
// frame of the wrong tone before the service page loaded.
function summariseFrames(results) {
  const out = {};
  for (const kind of KINDS) {
    for (const scheme of ['light', 'dark']) {
      const seen = results.filter((r) => r.kind === kind && r.scheme === scheme).flatMap((r) => [r.frames, r.warmFrames]).filter(Boolean);
      if (!seen.length) continue;
      const count = (key) => seen.reduce((m, f) => ({ ...m, [f[key] ?? 'none']: (m[f[key] ?? 'none'] ?? 0) + 1 }), {});
      out[kind] ??= {};
      out[kind][scheme] = {
        starts: seen.length,
        first: count('first'),
        atMap: count('atMap'),
        firstIsLaunchPage: seen.filter((f) => f.firstIsLaunchPage).length,
        againstPreference: seen.filter((f) => f.againstPreference > 0).length
      };
    }
  }
  return out;
}

const loadavg = async () => (await readFile('/proc/loadavg', 'utf8')).split(' ').slice(0, 3).join(' ');
process.env.TM_E2E_OUTPUT = path.join(here, '..', 'test-output', 'bench');

const report = {
  date: new Date().toISOString(),
  // The cores the run may use (a run pinned with taskset gets fewer than the machine has).
  machine: { cpus: availableParallelism(), of: cpus().length, cpu: cpus()[0]?.model, memoryGb: +(totalmem() / 2 ** 30).toFixed(1) },
  // As the repository names it: the results are committed, and name no folder of the machine.
  shell: path.relative(path.resolve(here, '..'), shellBinary),
  options: { runs, hiddenRuns, hiddenSeconds, busyMinutes, busyRuns, soakMinutes, hiddenMinutes, cpuSeconds, frameMs, warm, wayland: waylandCompositors, waylandRuns },
  loadBefore: await loadavg()
};
const desktop = await startDesktop({ width: 1920, height: 1080 });
Object.assign(process.env, desktop.env);
const log = (line) => console.error(line);
const fixed = (x, digits = 0) => (Number.isFinite(x) ? x.toFixed(digits) : '–');
try {
  // One unmeasured start of each in each preference warms the page cache for the binaries,
  // the libraries and what each reads for its scheme.
  for (const scheme of ['light', 'dark']) {
    for (const kind of ['bare', 'chromium', 'shell']) await measureStart(kind, 0, { scheme });
  }

  // Each round: every program once in each preference, a cold start and then (with --warm) a
  // second start in the same world.
  report.startup = [];
  for (let n = 1; n <= runs; n++) {
    for (const scheme of ['light', 'dark']) {
      for (const kind of KINDS) {
        const r = await measureStart(kind, n, { scheme, warm });
        report.startup.push(r);
        const steps = `${kind === 'shell' ? `launch page ${r.launchMs} ms, ` : ''}first tunnel ${r.tunnelMs} ms, sign-in requested ${r.requestedMs} ms, `;
        const frames = r.frames ? `, first drawn #${r.frames.first}${r.frames.againstPreference ? ` (${r.frames.againstPreference} frames against ${scheme})` : ''}` : '';
        const again = warm ? `; warm: sign-in loaded ${r.warmLoadedMs} ms, shown ${fixed(r.warmShownMs)} ms` : '';
        log(`start ${n} ${scheme} ${kind.padEnd(8)}: ${steps}sign-in loaded ${r.loadedMs} ms, shown ${fixed(r.shownMs)} ms${frames}, PSS ${r.pssMb.toFixed(1)} MB${again}`);
      }
    }
  }

  // The start-up rows on Wayland: a compositor of each world's own.
  report.wayland = {};
  for (const compositor of waylandCompositors) {
    report.wayland[compositor] = [];
    for (let n = 1; n <= waylandRuns; n++) {
      for (const kind of KINDS) {
        const r = await measureStart(kind, n, { wayland: { compositor, width: 1920, height: 1080 } });
        report.wayland[compositor].push(r);
        log(`${compositor} ${n} ${kind.padEnd(8)}: sign-in loaded ${r.loadedMs} ms, shown ${fixed(r.shownMs)} ms, PSS ${r.pssMb.toFixed(1)} MB`);
      }
    }
  }

  report.hidden = [];
  for (let n = 1; n <= hiddenRuns; n++) {
    const r = await measureStart('shell', `hidden-${n}`, { afterIdle: hideAndReveal });
    report.hidden.push(r);
    log(`hidden ${n}: visible ${r.visiblePssMb.toFixed(1)} MB, after ${hiddenSeconds} s hidden ${r.hiddenPssMb.toFixed(1)} MB (${r.hiddenRatio.toFixed(2)}), shown again in ${r.revealMs.toFixed(0)} ms${r.reloadedOnReveal ? ' (page reloaded)' : ''}`);
  }

  report.busy = [];
  report.hiddenBusy = [];
  for (let n = 1; busyMinutes > 0 && n <= busyRuns; n++) {
    for (const kind of ['shell', 'bare', 'chromium']) {
      const r = await measureBusy(kind, n);
      report.busy.push(r);
      const soak = r.soakMinutes ? `, after ${r.soakMinutes} min ${r.soakPssMb.toFixed(1)} MB (${r.soakRatio.toFixed(3)}x)` : '';
      log(`busy ${n} ${kind.padEnd(8)}: PSS after ${busyMinutes} min ${r.pssMb.toFixed(1)} MB${soak} (${r.fetches} fetches)`);
    }
    if (hiddenMinutes > 0) {
      const r = await measureHiddenBusy(n);
      report.hiddenBusy.push(r);
      log(`busy ${n} hidden  : CPU ${r.shownCorePct.toFixed(1)} % of a core shown, ${r.hiddenCorePct.toFixed(2)} % hidden (${r.cpuRatio.toFixed(3)}x); PSS at the close ${r.atHidePssMb.toFixed(1)} MB, after ${r.hiddenMinutes} min hidden ${r.hiddenPssMb.toFixed(1)} MB (${r.hiddenRatio.toFixed(3)}x)`);
    }
  }
} finally {
  await desktop.stop();
}
report.loadAfter = await loadavg();
const warmOf = (key) => report.startup.map((r) => ({ kind: r.kind, [key]: r[`warm${key[0].toUpperCase()}${key.slice(1)}`] }));
report.summary = {
  signInLoadedMs: summarise(report.startup, 'loadedMs'),
  shownMs: summarise(report.startup, 'shownMs'),
  warmSignInLoadedMs: summarise(warmOf('loadedMs'), 'loadedMs'),
  warmShownMs: summarise(warmOf('shownMs'), 'shownMs'),
  firstFrames: summariseFrames(report.startup),
  tunnelMs: summarise(report.startup, 'tunnelMs'),
  launchPageMs: summarise(report.startup, 'launchMs'),
  signInRequestedMs: summarise(report.startup, 'requestedMs'),
  warmTunnelMs: summarise(warmOf('tunnelMs'), 'tunnelMs'),
  warmLaunchPageMs: summarise(warmOf('launchMs'), 'launchMs'),
  warmSignInRequestedMs: summarise(warmOf('requestedMs'), 'requestedMs'),
  idlePssMb: summarise(report.startup, 'pssMb'),
  busyPssMb: summarise(report.busy, 'pssMb'),
  soakPssMb: summarise(report.busy, 'soakPssMb'),
  soakRatio: summarise(report.busy, 'soakRatio'),
  visiblePssMb: summarise(report.hidden, 'visiblePssMb'),
  hiddenPssMb: summarise(report.hidden, 'hiddenPssMb'),
  hiddenRatio: summarise(report.hidden, 'hiddenRatio'),
  revealMs: summarise(report.hidden, 'revealMs'),
  busyShownCorePct: summarise(report.hiddenBusy, 'shownCorePct'),
  busyHiddenCorePct: summarise(report.hiddenBusy, 'hiddenCorePct'),
  busyCpuRatio: summarise(report.hiddenBusy, 'cpuRatio'),
  busyAtHidePssMb: summarise(report.hiddenBusy, 'atHidePssMb'),
  busyHiddenPssMb: summarise(report.hiddenBusy, 'hiddenPssMb'),
  busyHiddenRatio: summarise(report.hiddenBusy, 'hiddenRatio'),
  wayland: Object.fromEntries(
    Object.entries(report.wayland).map(([c, rs]) => [c, { signInLoadedMs: summarise(rs, 'loadedMs'), shownMs: summarise(rs, 'shownMs'), idlePssMb: summarise(rs, 'pssMb') }])
  )
};
if (outFile) await writeFile(outFile, JSON.stringify(report, null, 2));
else console.log(JSON.stringify(report.summary, null, 2));
