// The round trip of a page command: page -> shell -> page, timed in the page around each
// window.__shellIpc.invoke call, one call after another, for cheap commands whose work is
// next to nothing, so the figure is the channel's and the dispatcher's own cost.
//
// usage: node bench/commands.mjs <path-to-tallowmere> [calls]   (bench/commands.sh runs it)

import { mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { buildDirFor, readBuildSettings } from '../tests/support/build-settings.mjs';
import { startDesktop } from '../tests/support/desktop.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const TARGET_P50_MS = 0.5;
const WARM_UP = 50;

const [binaryArg, callsArg] = process.argv.slice(2);
if (!binaryArg) {
  console.error('usage: bench/commands.sh <path-to-tallowmere> [calls]');
  process.exit(2);
}
const shellBinary = path.resolve(binaryArg);
const calls = Number(callsArg || 1000);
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
const { COMMANDS_PATH } = await import('../tests/support/pages.mjs');

// The commands timed, each from the main window's page: the same badge count again (the shell
// compares and sends nothing to the dock), and a location that is on no remembered route (the
// shell parses it and writes nothing).
const COMMANDS = [
  ['desktop_set_badge', { count: 1 }, 'same badge count again'],
  ['desktop_remember', { url: `https://${settings.serviceDomain}${COMMANDS_PATH}` }, 'location on no remembered route']
];

// Runs in the page: the smallest step performance.now() takes (what the figures can resolve),
// a warm-up, then `calls` calls one after another, each timed on its own.
const timing = (cmd, args) => `
  let resolution = Infinity;
  for (let i = 0, last = performance.now(); i < 1000000; i++) {
    const now = performance.now();
    if (now > last) {
      resolution = Math.min(resolution, now - last);
      last = now;
    }
  }
  const invoke = window.__shellIpc.invoke;
  for (let i = 0; i < ${WARM_UP}; i++) await invoke(${JSON.stringify(cmd)}, ${JSON.stringify(args)});
  const samples = [];
  const start = performance.now();
  for (let i = 0; i < ${calls}; i++) {
    const before = performance.now();
    await invoke(${JSON.stringify(cmd)}, ${JSON.stringify(args)});
    samples.push(performance.now() - before);
  }
  return { samples, totalMs: performance.now() - start, resolution };`;

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

process.env.TM_E2E_OUTPUT = path.join(here, '..', 'test-output', 'bench');
const loadBefore = (await readFile('/proc/loadavg', 'utf8')).split(' ').slice(0, 3).join(' ');
const desktop = await startDesktop();
Object.assign(process.env, desktop.env);
const disposers = [];
const results = [];
try {
  const world = await TestWorld.create({ name: 'bench-commands', after: (fn) => disposers.push(fn) }, { binary: shellBinary });
  // A cross-origin isolated page: the engine gives it performance.now() in steps of tens of
  // microseconds instead of whole milliseconds.
  await world.writeState({ lastUrl: `https://${settings.serviceDomain}${COMMANDS_PATH}?isolated`, zoom: null });
  world.launch();
  const page = await world.standIn.waitForDriver((u) => u.pathname === COMMANDS_PATH, { timeout: 30000 });
  const isolated = await page.run('return self.crossOriginIsolated;');
  if (isolated.value !== true) throw new Error('the command page is not cross-origin isolated: its clock resolves whole milliseconds');
  for (const [cmd, args, what] of COMMANDS) {
    const outcome = await page.run(timing(cmd, args), { timeout: 120000 });
    if (!outcome.ok) throw new Error(`${cmd}: ${outcome.error}`);
    const { samples, totalMs, resolution } = outcome.value;
    const sorted = [...samples].sort((a, b) => a - b);
    results.push({
      cmd,
      what,
      calls: samples.length,
      p50: percentile(sorted, 50),
      p90: percentile(sorted, 90),
      p99: percentile(sorted, 99),
      min: sorted[0],
      max: sorted.at(-1),
      mean: totalMs / samples.length,
      resolution,
      samples
    });
  }
} finally {
  for (const fn of disposers.reverse()) await fn();
  await desktop.stop();
}

const loadAfter = (await readFile('/proc/loadavg', 'utf8')).split(' ').slice(0, 3).join(' ');
const ms = (v) => `${v.toFixed(3)} ms`.padStart(10);
const lines = [
  `command round trip page -> shell -> page, ${calls} calls each after ${WARM_UP} unmeasured; shell: ${shellBinary}`,
  `load average before ${loadBefore}, after ${loadAfter} (other work on the machine skews the times)`,
  `${'command'.padEnd(50)} ${'p50'.padStart(10)} ${'p90'.padStart(10)} ${'p99'.padStart(10)} ${'mean'.padStart(10)} ${'max'.padStart(10)}`
];
for (const r of results) {
  lines.push(`${`${r.cmd} (${r.what})`.padEnd(50)} ${ms(r.p50)} ${ms(r.p90)} ${ms(r.p99)} ${ms(r.mean)} ${ms(r.max)}`);
}
const resolution = Math.max(...results.map((r) => r.resolution));
lines.push(`the page's clock resolves ${(resolution * 1000).toFixed(0)} µs`);
const met = results.every((r) => r.p50 <= TARGET_P50_MS);
lines.push(`target p50 <= ${TARGET_P50_MS} ms: ${met ? 'met' : 'NOT met'} (${results.map((r) => `${r.cmd} ${r.p50.toFixed(3)} ms`).join(', ')})`);
console.log(lines.join('\n'));

const dir = path.join(here, 'results');
await mkdir(dir, { recursive: true });
const file = path.join(dir, `commands-${new Date().toISOString().replace(/[:.]/g, '-')}.json`);
await writeFile(file, JSON.stringify({ binary: shellBinary, calls, loadBefore, loadAfter, results }, null, 2));
console.log(`every sample: ${path.relative(process.cwd(), file)}`);
// For bench/run.sh's table: the figures without the samples.
if (process.env.TM_BENCH_SUMMARY) {
  const summary = results.map(({ samples, ...figures }) => figures);
  await writeFile(process.env.TM_BENCH_SUMMARY, JSON.stringify({ calls, loadBefore, loadAfter, results: summary, samples: path.relative(path.join(here, '..'), file) }, null, 2));
}
