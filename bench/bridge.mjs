// What the desktop bridge costs a busy page: a page of 10,000 elements that changes its DOM in
// every animation frame, run for a while without the bridge and with it, in the WebKitGTK
// engine the shell embeds (WebKitWebDriver's MiniBrowser), rounds alternating.
//
// usage: node bench/bridge.mjs [seconds] [rounds]   (bench/bridge.sh runs it on a desktop of its
// own with TM_BUILD_DIR set)
//
// Two measures, per animation frame the page got:
//  - scripting time, in the page: every callback the page or the bridge registers (animation
//    frames, observers, timers, listeners) is timed on a cross-origin isolated clock and
//    counted for whoever registered it; the layout a bridge callback forces is in its time;
//  - the web process's main-thread CPU time, from /proc: scripting, style, layout and painting
//    together, whoever caused them.
// A long task is a callback of more than 50 ms.

import fs from 'node:fs';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';
import { bridgeWith, mainConfig, settings, withLeadingScripts } from '../tests/support/web-assets.mjs';
import { openBrowser } from '../tests/support/browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const seconds = Number(process.argv[2] || 10);
const rounds = Number(process.argv[3] || 3);
const TARGET_OVERHEAD = 5;
const LONG_TASK_MS = 50;
const WARM_UP_MS = 1500;
const CLOCK_TICKS = 100;

// Put in front of everything else in the page: times every callback and counts it for its
// owner, 'bridge' for those registered while the bridge's script or one of its callbacks ran.
const INSTRUMENT = `(() => {
  const now = performance.now.bind(performance);
  const zero = () => ({ ms: 0, calls: 0, long: 0, max: 0 });
  let stats = { page: zero(), bridge: zero(), frames: 0, gaps: 0, maxGap: 0 };
  let measuring = false;
  let owner = 'page';
  let running = null;
  let lastFrame = null;
  function wrap(fn, who) {
    if (typeof fn !== 'function') return fn;
    return function () {
      const outer = running;
      running = who;
      const start = now();
      try {
        return fn.apply(this, arguments);
      } finally {
        running = outer;
        if (measuring && outer === null) {
          const took = now() - start;
          const s = stats[who];
          s.ms += took;
          s.calls++;
          s.max = Math.max(s.max, took);
          if (took > ${LONG_TASK_MS}) s.long++;
        }
      }
    };
  }
  const who = () => running || owner;
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => raf(wrap(callback, who()));
  const timeout = window.setTimeout.bind(window);
  window.setTimeout = (callback, ...rest) => timeout(wrap(callback, who()), ...rest);
  for (const name of ['MutationObserver', 'ResizeObserver']) {
    const Original = window[name];
    if (typeof Original !== 'function') continue;
    window[name] = class extends Original {
      constructor(callback) { super(wrap(callback, who())); }
    };
  }
  const listen = EventTarget.prototype.addEventListener;
  EventTarget.prototype.addEventListener = function (type, listener, options) {
    return listen.call(this, type, wrap(listener, who()), options);
  };
  // The page's frames, counted from its own loop.
  function frame(time) {
    if (measuring) {
      stats.frames++;
      if (lastFrame !== null) {
        const gap = time - lastFrame;
        stats.maxGap = Math.max(stats.maxGap, gap);
        if (gap > ${LONG_TASK_MS}) stats.gaps++;
      }
    }
    lastFrame = time;
    raf(frame);
  }
  raf(frame);
  window.__bench = {
    setOwner(name) { owner = name; },
    start() { stats = { page: zero(), bridge: zero(), frames: 0, gaps: 0, maxGap: 0 }; lastFrame = null; measuring = true; },
    stop() { measuring = false; return stats; },
  };
})();`;

// The busy page: a Lumeq-like top bar and sidebar, and a grid of 100 x 99 cells (10,000
// elements in all). In every frame it rewrites 60 cells' text, toggles a class on 60 more, sets
// a "data-state" attribute (one of the three the bridge watches) and swaps one element of a
// row: text, attribute and child-list changes each frame. It has no bell, so the bridge looks
// through the whole document for one every time.
function busyPage() {
  const rows = Array.from({ length: 100 }, () => `<div class="row">${'<span class="cell">0</span>'.repeat(99)}</div>`).join('');
  return `<!doctype html><html><head><meta charset="utf-8"><title>Schedules</title><style>
  html, body { margin: 0; font: 12px/1.2 sans-serif; }
  header { position: fixed; top: 0; left: 0; right: 0; height: 52px; display: flex; align-items: center; gap: 12px; padding: 0 16px; background: #f6f6f8; }
  [data-slot="sidebar-container"] { position: fixed; top: 52px; bottom: 0; left: 0; width: 200px; }
  main { margin: 52px 0 0 200px; }
  .row { display: flex; }
  .cell { width: 14px; overflow: hidden; }
  .cell.on { background: #cde; }
</style></head><body>
<header><svg width="28" height="28"><circle cx="14" cy="14" r="12"/></svg><strong>Lumeq</strong><a href="/schedules">Schedules</a></header>
<div data-slot="sidebar-container"><div data-slot="sidebar-header">Acme</div><div id="status" data-state="open">status</div></div>
<main id="grid">${rows}</main>
<script>
  const cells = Array.from(document.getElementsByClassName('cell'));
  const rowList = Array.from(document.getElementsByClassName('row'));
  const status = document.getElementById('status');
  let n = 0;
  let swapped = null;
  function frame() {
    n++;
    for (let i = 0; i < 60; i++) cells[(n * 61 + i * 167) % cells.length].textContent = String(n % 1000);
    for (let i = 0; i < 60; i++) cells[(n * 31 + i * 97) % cells.length].classList.toggle('on');
    status.setAttribute('data-state', n % 2 ? 'open' : 'closed');
    if (swapped) swapped.remove();
    swapped = document.createElement('b');
    swapped.textContent = '*';
    rowList[n % rowList.length].appendChild(swapped);
    requestAnimationFrame(frame);
  }
  requestAnimationFrame(frame);
</script></body></html>`;
}

// The web processes under the driver, with their main thread's CPU time in clock ticks.
function webProcesses(rootPid) {
  const parents = new Map();
  const names = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const close = stat.lastIndexOf(')');
      names.set(Number(entry), stat.slice(stat.indexOf('(') + 1, close));
      parents.set(Number(entry), Number(stat.slice(close + 2).split(' ')[1]));
    } catch {
      // The process ended meanwhile.
    }
  }
  const under = (pid) => {
    for (let p = pid; p > 1; p = parents.get(p)) if (p === rootPid) return true;
    return false;
  };
  const found = new Map();
  for (const [pid, name] of names) {
    if (!name.startsWith('WebKitWebProces') || !under(pid)) continue;
    try {
      const fields = fs.readFileSync(`/proc/${pid}/task/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
      found.set(pid, Number(fields[11]) + Number(fields[12]));
    } catch {
      // As above.
    }
  }
  return found;
}

const PAGE_PATH = '/bench-bridge';
// Cross-origin isolated: the engine's clock then steps in tens of microseconds, not milliseconds.
const ISOLATED = { 'cross-origin-opener-policy': 'same-origin', 'cross-origin-embedder-policy': 'require-corp' };

async function runOnce(browser, withBridge) {
  const { wd, standIn } = browser;
  standIn.reset();
  const scripts = withBridge
    ? [INSTRUMENT, "window.__bench.setOwner('bridge');", bridgeWith(mainConfig()), "window.__bench.setOwner('page');"]
    : [INSTRUMENT];
  standIn.setServicePage(settings.lumeqHost, PAGE_PATH, withLeadingScripts(busyPage(), scripts), undefined, ISOLATED);
  await wd.navigate(`https://${settings.lumeqHost}${PAGE_PATH}`);
  const seen = await wd.execute('return [self.crossOriginIsolated, document.getElementsByTagName("*").length, typeof window.__tmDesktop];');
  if (seen[0] !== true) throw new Error('the page is not cross-origin isolated: its clock would step in whole milliseconds');
  if ((seen[2] === 'object') !== withBridge) throw new Error(`the bridge is ${withBridge ? 'missing' : 'there'}`);
  await sleep(WARM_UP_MS);
  const cpuBefore = webProcesses(wd.driver.pid);
  await wd.execute('window.__bench.start()');
  const started = Date.now();
  await sleep(seconds * 1000);
  const stats = await wd.execute('return window.__bench.stop()');
  const elapsed = (Date.now() - started) / 1000;
  const cpuAfter = webProcesses(wd.driver.pid);
  // The page's own process is the one that worked; the others idled.
  let ticks = 0;
  for (const [pid, after] of cpuAfter) ticks = Math.max(ticks, after - (cpuBefore.get(pid) ?? after));
  return { withBridge, elements: seen[1], elapsed, stats, mainThreadMs: (ticks * 1000) / CLOCK_TICKS };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const loadBefore = fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
const browser = await openBrowser();
const runs = [];
try {
  for (let round = 0; round < rounds; round++) {
    // Alternating which goes first, so that a slow spell of the machine hits both alike.
    const order = round % 2 ? [true, false] : [false, true];
    for (const withBridge of order) {
      const run = await runOnce(browser, withBridge);
      runs.push(run);
      const s = run.stats;
      console.log(`round ${round + 1} ${withBridge ? 'with   ' : 'without'} the bridge: ${s.frames} frames, ` +
        `page ${(s.page.ms / s.frames).toFixed(3)} ms/frame, bridge ${(s.bridge.ms / s.frames).toFixed(3)} ms/frame ` +
        `(${s.bridge.calls} callbacks, slowest ${s.bridge.max.toFixed(2)} ms), main thread ${(run.mainThreadMs / s.frames).toFixed(2)} ms/frame`);
    }
  }
} finally {
  await browser.close();
}
const loadAfter = fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');

const pick = (withBridge) => runs.filter((r) => r.withBridge === withBridge);
const perFrame = (list, measure) => median(list.map((r) => measure(r) / r.stats.frames));
const without = pick(false);
const withIt = pick(true);
const pageScript = perFrame(without, (r) => r.stats.page.ms);
const pageScriptWith = perFrame(withIt, (r) => r.stats.page.ms);
const bridgeScript = perFrame(withIt, (r) => r.stats.bridge.ms);
const scriptWithout = perFrame(without, (r) => r.stats.page.ms + r.stats.bridge.ms);
const scriptWith = perFrame(withIt, (r) => r.stats.page.ms + r.stats.bridge.ms);
const mainWithout = perFrame(without, (r) => r.mainThreadMs);
const mainWith = perFrame(withIt, (r) => r.mainThreadMs);
const bridgeShare = (bridgeScript / pageScriptWith) * 100;
// What the bridge's callbacks took against all the main thread did for the page without it.
const bridgeOfMain = (bridgeScript / mainWithout) * 100;
const scriptOverhead = ((scriptWith - scriptWithout) / scriptWithout) * 100;
const mainOverhead = ((mainWith - mainWithout) / mainWithout) * 100;
const bridgeLong = withIt.reduce((n, r) => n + r.stats.bridge.long, 0);
const bridgeMax = Math.max(...withIt.map((r) => r.stats.bridge.max));
const gaps = (list) => list.reduce((n, r) => n + r.stats.gaps, 0);
const fps = (list) => median(list.map((r) => r.stats.frames / r.elapsed));

const pct = (v) => `${v >= 0 ? '+' : ''}${v.toFixed(1)} %`;
const lines = [
  `busy page of ${runs[0].elements} elements changing its DOM every frame, ${seconds} s a run, ${rounds} round(s) of each, WebKitGTK (MiniBrowser)`,
  `load average before ${loadBefore}, after ${loadAfter} (other work on the machine skews the times)`,
  `frames per second (median): without ${fps(without).toFixed(1)}, with ${fps(withIt).toFixed(1)}`,
  `scripting, ms per frame (median): page alone ${pageScript.toFixed(3)}; with the bridge: page ${pageScriptWith.toFixed(3)} + bridge ${bridgeScript.toFixed(3)}`,
  `  the bridge's own callbacks: ${pct(bridgeShare)} of the page's scripting; total scripting ${pct(scriptOverhead)}`,
  `main-thread CPU of the web process, ms per frame (median): without ${mainWithout.toFixed(2)}, with ${mainWith.toFixed(2)} (${pct(mainOverhead)})`,
  `  the bridge's callbacks against the main thread's time without it: ${pct(bridgeOfMain)}`,
  `long tasks (> ${LONG_TASK_MS} ms) in the bridge's callbacks: ${bridgeLong} (slowest callback ${bridgeMax.toFixed(2)} ms); ` +
    `frames more than ${LONG_TASK_MS} ms apart: without ${gaps(without)}, with ${gaps(withIt)}`,
  `target <= ${TARGET_OVERHEAD} % more main-thread time and no long task: ` +
    `${bridgeOfMain <= TARGET_OVERHEAD && mainOverhead <= TARGET_OVERHEAD && bridgeLong === 0 ? 'met' : 'NOT met'}`,
];
console.log(lines.join('\n'));

const dir = path.join(here, 'results');
await mkdir(dir, { recursive: true });
const file = path.join(dir, `bridge-${new Date().toISOString().replace(/[:.]/g, '-')}.json`);
await writeFile(file, JSON.stringify({ seconds, rounds, loadBefore, loadAfter, runs }, null, 2));
console.log(`every run: ${path.relative(process.cwd(), file)}`);
// For bench/run.sh's table.
if (process.env.TM_BENCH_SUMMARY) {
  await writeFile(process.env.TM_BENCH_SUMMARY, JSON.stringify({
    seconds, rounds, loadBefore, loadAfter, elements: runs[0].elements,
    fps: { without: fps(without), with: fps(withIt) },
    mainThreadMsPerFrame: { without: mainWithout, with: mainWith },
    mainOverheadPct: mainOverhead, bridgeOfMainPct: bridgeOfMain,
    bridgeLongTasks: bridgeLong, slowestBridgeCallbackMs: bridgeMax,
    runs: path.relative(path.join(here, '..'), file)
  }, null, 2));
}
