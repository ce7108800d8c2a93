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
//   --out=FILE          where the raw figures go (JSON)
//
// Every start is cold: fresh HOME, XDG directories (so a fresh Chromium profile), session bus
// and stand-in. Times run from the moment the process is spawned; memory is the sum of Pss over
// the process tree (every process the program started, found by parent and by process group).

import { spawn } from 'node:child_process';
import { createHash, X509Certificate } from 'node:crypto';
import { readFile, readdir, writeFile } from 'node:fs/promises';
import { cpus, totalmem } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { buildDirFor, readBuildSettings } from '../tests/support/build-settings.mjs';
import { startDesktop } from '../tests/support/desktop.mjs';
import { sleep } from '../tests/support/wait.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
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
    } catch {}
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
    } catch {}
  }
  const sum = (k) => procs.reduce((a, p) => a + p[k], 0) / 1024;
  return { pssMb: sum('pssKb'), rssMb: sum('rssKb'), anonMb: sum('anonKb'), procs };
}

// Resolves with the time (ms since the epoch) a window of the class is mapped, seen from X
// events rather than by polling.
async function startMapwatch(display, wmClass) {
  const child = spawn(mapwatchBinary, [wmClass], { env: { ...process.env, DISPLAY: display }, stdio: ['pipe', 'pipe', 'inherit'] });
  let text = '';
  child.stdout.on('data', (d) => (text += d));
  while (!text.startsWith('ready\n')) {
    if (child.exitCode !== null) throw new Error('mapwatch failed to start');
    await sleep(5);
  }
  const mapped = new Promise((resolve) => child.once('exit', () => resolve(Number(text.split('\n')[1]))));
  return { mapped: (ms = 30000) => Promise.race([mapped, sleep(ms).then(() => NaN)]), stop: () => child.kill() };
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
  // Chromium will not start as root with its sandbox; the benchmark machines run as root.
  if (process.getuid() === 0) args.push('--no-sandbox');
  return { start: Date.now(), proc: world.launch(args, { binary: chromiumBinary }) };
}

async function newWorld(name) {
  const disposers = [];
  const world = await TestWorld.create({ name, after: (fn) => disposers.push(fn) }, { binary: shellBinary });
  return { world, dispose: async () => { for (const fn of disposers.reverse()) await fn(); } };
}

const isSignIn = (u) => u.pathname === '/login';

// A cold start: spawn to the sign-in page loaded (the page's own load event, by its clock),
// its window mapped, and the memory once it is idle. For the shell also its own steps, from
// the stand-in's log: the launch page running (its reachability probe arrives), and the
// service's page requested.
async function measureStart(kind, n, display, { afterIdle } = {}) {
  const { world, dispose } = await newWorld(`bench-${kind}-${n}`);
  try {
    const mapwatch = await startMapwatch(display, WM_CLASS[kind]);
    const shownAt = mapwatch.mapped();
    const { proc, start } = await launch(kind, world);
    const load = await world.standIn.waitForReport((u, r) => isSignIn(u) && r.kind === 'load', { timeout: 60000 });
    const shown = await shownAt;
    mapwatch.stop();
    await world.standIn.waitForReport((u, r) => isSignIn(u) && r.kind === 'settled', { timeout: 30000 });
    await sleep(IDLE_MS);
    const memory = await memoryOf(proc.child.pid);
    const result = { kind, run: n, loadedMs: load.time - start, shownMs: shown - start, pssMb: memory.pssMb, rssMb: memory.rssMb, anonMb: memory.anonMb, procs: memory.procs };
    if (kind === 'shell') {
      const probe = world.standIn.probes[0];
      const requested = world.standIn.requests.find((r) => r.path === '/login');
      result.launchMs = probe ? probe.time - start : NaN;
      result.requestedMs = requested ? requested.time - start : NaN;
    }
    if (afterIdle) Object.assign(result, await afterIdle({ world, proc, memory, display }));
    return result;
  } finally {
    await dispose();
  }
}

// After the idle measurement: the main window closed (so hidden), its memory while hidden,
// and how long it takes to show again (a second start hands over to the first).
async function hideAndReveal({ world, proc, memory, display }) {
  const win = await world.mainWindow(proc);
  const closedAt = Date.now();
  await world.x.close(win.id);
  await sleep(closedAt + hiddenSeconds * 1000 - Date.now());
  const hidden = await memoryOf(proc.child.pid);
  const loadsBefore = world.standIn.reportsWhere((u, r) => isSignIn(u) && r.kind === 'load').length;
  const mapwatch = await startMapwatch(display, path.basename(shellBinary));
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

async function measureBusy(kind, n, display) {
  const { world, dispose } = await newWorld(`bench-busy-${kind}-${n}`);
  try {
    const rows = Array.from({ length: 400 }, (_, i) => ({ id: i, shift: `Shift ${i}`, start: '08:00', end: '16:00' }));
    world.standIn.setServicePage(settings.serviceDomain, '/login', busyPage());
    world.standIn.setServicePage(settings.serviceDomain, BUSY_DATA_PATH, JSON.stringify({ rows }), 'application/json');
    const { proc, start } = await launch(kind, world);
    await world.standIn.waitForReport((u, r) => isSignIn(u) && r.kind === 'load', { timeout: 60000 });
    const samples = [];
    const end = Date.now() + busyMinutes * 60000;
    while (Date.now() < end) {
      await sleep(Math.min(60000, end - Date.now()));
      samples.push({ atS: Math.round((Date.now() - start) / 1000), pssMb: (await memoryOf(proc.child.pid)).pssMb });
    }
    const memory = await memoryOf(proc.child.pid);
    const fetches = world.standIn.requests.filter((r) => r.path === BUSY_DATA_PATH).length;
    return { kind, run: n, minutes: busyMinutes, pssMb: memory.pssMb, rssMb: memory.rssMb, anonMb: memory.anonMb, fetches, samples, procs: memory.procs };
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

function summarise(results, key) {
  const out = {};
  for (const kind of ['shell', 'bare', 'bare-cpu', 'chromium']) {
    const xs = results.filter((r) => r.kind === kind).map((r) => r[key]).filter((x) => x !== undefined);
    if (xs.length) out[kind] = { median: median(xs), min: spread(xs)[0], max: spread(xs)[1], n: xs.length };
  }
  return out;
}

const loadavg = async () => (await readFile('/proc/loadavg', 'utf8')).split(' ').slice(0, 3).join(' ');
process.env.TM_E2E_OUTPUT = path.join(here, '..', 'test-output', 'bench');

const report = {
  date: new Date().toISOString(),
  machine: { cpus: cpus().length, cpu: cpus()[0]?.model, memoryGb: +(totalmem() / 2 ** 30).toFixed(1) },
  // As the repository names it: the results are committed, and name no folder of the machine.
  shell: path.relative(path.resolve(here, '..'), shellBinary),
  options: { runs, hiddenRuns, hiddenSeconds, busyMinutes, busyRuns },
  loadBefore: await loadavg()
};
const desktop = await startDesktop({ width: 1920, height: 1080 });
Object.assign(process.env, desktop.env);
const log = (line) => console.error(line);
try {
  // One unmeasured start of each warms the page cache for the binaries and libraries.
  for (const kind of ['bare', 'chromium', 'shell']) await measureStart(kind, 0, desktop.display);

  report.startup = [];
  for (let n = 1; n <= runs; n++) {
    for (const kind of ['shell', 'bare', 'bare-cpu', 'chromium']) {
      const r = await measureStart(kind, n, desktop.display);
      report.startup.push(r);
      const steps = kind === 'shell' ? `launch page ${r.launchMs} ms, sign-in requested ${r.requestedMs} ms, ` : '';
      log(`start ${n} ${kind.padEnd(8)}: ${steps}sign-in loaded ${r.loadedMs} ms, shown ${r.shownMs.toFixed(0)} ms, PSS ${r.pssMb.toFixed(1)} MB`);
    }
  }

  report.hidden = [];
  for (let n = 1; n <= hiddenRuns; n++) {
    const r = await measureStart('shell', `hidden-${n}`, desktop.display, { afterIdle: hideAndReveal });
    report.hidden.push(r);
    log(`hidden ${n}: visible ${r.visiblePssMb.toFixed(1)} MB, after ${hiddenSeconds} s hidden ${r.hiddenPssMb.toFixed(1)} MB (${r.hiddenRatio.toFixed(2)}), shown again in ${r.revealMs.toFixed(0)} ms${r.reloadedOnReveal ? ' (page reloaded)' : ''}`);
  }

  report.busy = [];
  for (let n = 1; busyMinutes > 0 && n <= busyRuns; n++) {
    for (const kind of ['shell', 'bare', 'chromium']) {
      const r = await measureBusy(kind, n, desktop.display);
      report.busy.push(r);
      log(`busy ${n} ${kind.padEnd(8)}: PSS after ${busyMinutes} min ${r.pssMb.toFixed(1)} MB (${r.fetches} fetches)`);
    }
  }
} finally {
  await desktop.stop();
}
report.loadAfter = await loadavg();
report.summary = {
  signInLoadedMs: summarise(report.startup, 'loadedMs'),
  shownMs: summarise(report.startup, 'shownMs'),
  launchPageMs: summarise(report.startup, 'launchMs'),
  signInRequestedMs: summarise(report.startup, 'requestedMs'),
  idlePssMb: summarise(report.startup, 'pssMb'),
  busyPssMb: summarise(report.busy, 'pssMb'),
  visiblePssMb: summarise(report.hidden, 'visiblePssMb'),
  hiddenPssMb: summarise(report.hidden, 'hiddenPssMb'),
  hiddenRatio: summarise(report.hidden, 'hiddenRatio'),
  revealMs: summarise(report.hidden, 'revealMs')
};
if (outFile) await writeFile(outFile, JSON.stringify(report, null, 2));
else console.log(JSON.stringify(report.summary, null, 2));
