// Start-up and memory of the shell against a bare GTK4 + WebKitGTK window on the same launch
// page, on the same virtual desktop, through the same stand-in service.
//
// usage: node bench/bench.mjs <path-to-tallowmere> [runs]   (bench/run.sh builds the helpers)
//
// Per run, each program is started cold (fresh HOME, XDG dirs and session bus) and timed from
// spawn to:
//   shown     its window is mapped (X MapNotify, seen by bench/mapwatch)
//   launch    the launch page is running: the stand-in receives its reachability probe
//   service   the service's sign-in page reports its load event
// and, once idle (the sign-in page settled plus IDLE_MS), its memory: the sum of Pss over the
// process and all of its descendants (the WebKit web and network processes, their sandbox).

import { spawn } from 'node:child_process';
import { readFile, readdir, mkdir, writeFile, copyFile, mkdtemp } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { buildDirFor, readBuildSettings } from '../tests/support/build-settings.mjs';
import { startDesktop } from '../tests/support/desktop.mjs';
import { sleep } from '../tests/support/wait.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const IDLE_MS = 3000;

const [binaryArg, runsArg, helperDir] = process.argv.slice(2);
if (!binaryArg) {
  console.error('usage: bench/run.sh <path-to-tallowmere> [runs]');
  process.exit(2);
}
const shellBinary = path.resolve(binaryArg);
const runs = Number(runsArg || 5);
const bareBinary = path.join(helperDir, 'bare_webview');
const mapwatchBinary = path.join(helperDir, 'mapwatch');
let root;
let settings;
try {
  root = buildDirFor(shellBinary);
  settings = readBuildSettings(root);
} catch (error) {
  console.error(error.message);
  process.exit(2);
}
if (!existsSync(path.join(root, 'assets', 'index.html'))) {
  console.error(`${root} has no assets/index.html: build it first`);
  process.exit(2);
}
// The test worlds read the build's identity when their module loads.
process.env.TM_BUILD_DIR = root;
const { TestWorld } = await import('../tests/e2e/lib/session.mjs');

// The bare window loads a file:// copy of the very launch page the shell embeds.
const pageDir = await mkdtemp(path.join(tmpdir(), 'tm-bench-page-'));
await copyFile(path.join(root, 'assets', 'index.html'), path.join(pageDir, 'index.html'));
const bareUrl = pathToFileURL(path.join(pageDir, 'index.html')).href;

function descendants(pid, table) {
  const out = [pid];
  for (let i = 0; i < out.length; i++) {
    for (const [child, parent] of table) if (parent === out[i]) out.push(child);
  }
  return out;
}

async function processTable() {
  const table = [];
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = await readFile(`/proc/${name}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      table.push([Number(name), ppid]);
    } catch {}
  }
  return table;
}

async function memoryOf(pid) {
  const procs = [];
  for (const p of descendants(pid, await processTable())) {
    try {
      const rollup = await readFile(`/proc/${p}/smaps_rollup`, 'utf8');
      const kb = (key) => Number((new RegExp(`^${key}:\\s+(\\d+) kB`, 'm').exec(rollup) || [])[1] || 0);
      const comm = (await readFile(`/proc/${p}/comm`, 'utf8')).trim();
      procs.push({ pid: p, comm, pssKb: kb('Pss'), rssKb: kb('Rss') });
    } catch {}
  }
  const sum = (k) => procs.reduce((a, p) => a + p[k], 0);
  return { pssMb: sum('pssKb') / 1024, rssMb: sum('rssKb') / 1024, procs };
}

async function startMapwatch(display, wmClass) {
  const child = spawn(mapwatchBinary, [wmClass], { env: { ...process.env, DISPLAY: display }, stdio: ['pipe', 'pipe', 'inherit'] });
  let text = '';
  child.stdout.on('data', (d) => (text += d));
  while (!text.startsWith('ready\n')) {
    if (child.exitCode !== null) throw new Error('mapwatch failed to start');
    await sleep(5);
  }
  return {
    shown() {
      return new Promise((resolve) => {
        child.once('exit', () => resolve(Number(text.split('\n')[1])));
      });
    },
    stop: () => child.kill()
  };
}

async function measure(kind, display, n) {
  const disposers = [];
  const ctx = { name: `bench-${kind}-${n}`, after: (fn) => disposers.push(fn) };
  try {
    const world = await TestWorld.create(ctx, { binary: shellBinary });
    const binary = kind === 'shell' ? shellBinary : bareBinary;
    const mapwatch = await startMapwatch(display, path.basename(binary));
    disposers.push(() => mapwatch.stop());
    const shownAt = mapwatch.shown();
    const start = performance.timeOrigin + performance.now();
    // The bare window trusts the test certificate for the hosts it is given.
    const bareArgs = [bareUrl, settings.serviceDomain, settings.lumeqHost, settings.vorrelHost];
    const proc = world.launch(kind === 'shell' ? [] : bareArgs, { binary });
    const isLogin = (u) => u.pathname === '/login';
    const [probe] = await world.standIn.waitForProbes(1, { timeout: 30000 });
    const login = await world.standIn.waitForReport((u, r) => isLogin(u) && r.kind === 'load', { timeout: 30000 });
    const shown = await Promise.race([shownAt, sleep(30000).then(() => NaN)]);
    await world.standIn.waitForReport((u, r) => isLogin(u) && r.kind === 'settled', { timeout: 30000 });
    await sleep(IDLE_MS);
    const memory = await memoryOf(proc.pid);
    return {
      kind,
      run: n,
      shownMs: shown - start,
      launchMs: probe.time - start,
      serviceMs: login.receivedAt - start,
      pssMb: memory.pssMb,
      rssMb: memory.rssMb,
      procs: memory.procs
    };
  } finally {
    for (const fn of disposers.reverse()) await fn();
  }
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

process.env.TM_E2E_OUTPUT = path.join(here, '..', 'test-output', 'bench');
const loadBefore = (await readFile('/proc/loadavg', 'utf8')).split(' ').slice(0, 3).join(' ');
const desktop = await startDesktop();
Object.assign(process.env, desktop.env);
const results = [];
try {
  // One unmeasured start of each warms the page cache for the binaries and libraries, so the
  // first measured run is not an outlier.
  await measure('bare', desktop.display, 0);
  await measure('shell', desktop.display, 0);
  for (let n = 1; n <= runs; n++) {
    for (const kind of ['shell', 'bare']) {
      const r = await measure(kind, desktop.display, n);
      results.push(r);
      console.error(
        `${kind.padEnd(5)} run ${n}: shown ${r.shownMs.toFixed(0)} ms, launch page ${r.launchMs.toFixed(0)} ms, ` +
          `service page ${r.serviceMs.toFixed(0)} ms, PSS ${r.pssMb.toFixed(1)} MB`
      );
    }
  }
} finally {
  await desktop.stop();
}

const metrics = [
  ['process start -> main window shown', 'shownMs', 'ms'],
  ['process start -> launch page running (probe received)', 'launchMs', 'ms'],
  ['process start -> sign-in page loaded', 'serviceMs', 'ms'],
  ['memory once idle, PSS over the process tree', 'pssMb', 'MB'],
  ['memory once idle, RSS over the process tree', 'rssMb', 'MB']
];
const summary = metrics.map(([label, key, unit]) => {
  const shell = median(results.filter((r) => r.kind === 'shell').map((r) => r[key]));
  const bare = median(results.filter((r) => r.kind === 'bare').map((r) => r[key]));
  return { label, key, unit, shell, bare, ratio: shell / bare };
});

const loadAfter = (await readFile('/proc/loadavg', 'utf8')).split(' ').slice(0, 3).join(' ');
const lines = [
  `median of ${runs} runs; shell: ${shellBinary}`,
  `load average before ${loadBefore}, after ${loadAfter} (other work on the machine skews the times)`,
  `${'metric'.padEnd(56)} ${'shell'.padStart(9)} ${'bare'.padStart(9)} ${'shell/bare'.padStart(11)}`
];
for (const s of summary) {
  lines.push(
    `${s.label.padEnd(56)} ${`${s.shell.toFixed(s.unit === 'MB' ? 1 : 0)} ${s.unit}`.padStart(9)} ` +
      `${`${s.bare.toFixed(s.unit === 'MB' ? 1 : 0)} ${s.unit}`.padStart(9)} ${s.ratio.toFixed(2).padStart(11)}`
  );
}
console.log(lines.join('\n'));

const outDir = path.join(here, 'results');
await mkdir(outDir, { recursive: true });
const stamp = new Date().toISOString().replace(/[:.]/g, '-');
await writeFile(path.join(outDir, `startup-memory-${stamp}.json`), JSON.stringify({ runs, loadBefore, loadAfter, summary, results }, null, 2));
console.log(`details: ${path.relative(process.cwd(), path.join(outDir, `startup-memory-${stamp}.json`))}`);
