// Turns one run of bench/run.sh into results.md (a table with the targets) and results.json
// (the figures it was made from), in bench/ or in $TM_BENCH_RESULTS. The reasons written by
// hand for targets not met come from bench/reasons.json ({ "<target key>": "reason" }) and go
// into the targets table.
//
// usage: node bench/report.mjs <startup.json> <commands.json> <bridge.json> <command line>

import { existsSync } from 'node:fs';
import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..');
const resultsDir = process.env.TM_BENCH_RESULTS || here;
// Paths as the repository names them: the committed results name no folder of the machine
// they were measured on.
const inRepo = (file) => (path.isAbsolute(file) ? path.relative(repo, file) || '.' : file);
const [startupFile, commandsFile, bridgeFile, commandLine] = process.argv.slice(2);
const command = commandLine.split(' ').map(inRepo).join(' ');
const read = async (file) => JSON.parse(await readFile(file, 'utf8'));
const startup = await read(startupFile);
startup.shell = inRepo(startup.shell);
const commands = await read(commandsFile);
const bridge = await read(bridgeFile);
const reasonsFile = path.join(here, 'reasons.json');
const reasons = existsSync(reasonsFile) ? await read(reasonsFile) : {};
const s = startup.summary;
const o = startup.options;

const PROGRAM_NAMES = { shell: 'shell', bare: 'bare WebKitGTK', 'bare-cpu': 'bare, CPU drawing', chromium: 'Chromium --app' };
const pinned = (m) => (m.of && m.of !== m.cpus ? ` (the run pinned to ${m.cpus} of the machine's ${m.of} cores)` : '');
const fmt = (v, unit) => (Number.isFinite(v) ? `${unit === 'MB' ? v.toFixed(1) : unit === '%' ? v.toFixed(2) : Math.round(v)} ${unit}` : '–');
const cell = (m, unit) => (m ? `${fmt(m.median, unit)} (${fmt(m.min, unit).split(' ')[0]}–${fmt(m.max, unit)})` : '–');
const ratioOf = (a, b) => (a && b ? a.median / b.median : NaN);
const ratio = (a, b) => (a && b ? ratioOf(a, b).toFixed(2) : '–');
const times = (a, b) => (a && b ? `${ratio(a, b)}x` : '–');
const signed = (x, unit, digits) => (Number.isFinite(x) ? `${x >= 0 ? '+' : ''}${x.toFixed(digits)} ${unit}` : '–');

const rows = [
  ['process start → first app page ("/login") loaded', s.signInLoadedMs, 'ms'],
  ['process start → window shown', s.shownMs, 'ms'],
  ['second start (warm caches) → first app page loaded', s.warmSignInLoadedMs, 'ms'],
  ['second start (warm caches) → window shown', s.warmShownMs, 'ms'],
  ['PSS of the process tree, idle on the first app page', s.idlePssMb, 'MB'],
  [`PSS after ${o.busyMinutes} min on the busy page`, s.busyPssMb, 'MB']
];

// ---- targets: [key, label, measured, ok (true, false, or null when not measured or only reported)]
const targets = [];
const target = (key, label, measured, ok) => targets.push({ key, label, measured, ok, reason: reasons[key] ?? '' });
const vsCpu = (m) => `${times(m.shell, m['bare-cpu'])} (${times(m.shell, m.bare)} against the bare window's default drawing)`;
const within = (m, other, limit) => (m.shell && m[other] ? ratioOf(m.shell, m[other]) <= limit : null);

target('shown-vs-bare', 'start → window shown ≤ 1.1x the bare window drawing the same way', vsCpu(s.shownMs), within(s.shownMs, 'bare-cpu', 1.1));
for (const scheme of ['light', 'dark']) {
  const f = s.firstFrames?.shell?.[scheme];
  const colour = scheme === 'light' ? '#ffffff' : '#0b0d12';
  const measured = f
    ? `first drawn ${Object.entries(f.first).map(([c, k]) => `#${c} ×${k}`).join(', ')}; ${f.againstPreference} of ${f.starts} starts showed a ${scheme === 'light' ? 'black' : 'white'} frame`
    : '–';
  target(`first-frame-${scheme}`, `first frame in ${scheme}: the launch page's ${colour}, never ${scheme === 'light' ? 'black' : 'white'}`, measured, f ? f.firstIsLaunchPage === f.starts && f.againstPreference === 0 : null);
}
target('loaded-vs-bare', 'start → first app page ≤ 1.0x the bare window drawing the same way', vsCpu(s.signInLoadedMs), within(s.signInLoadedMs, 'bare-cpu', 1.0));
target('loaded-vs-chromium', 'start → first app page ≤ 0.75x Chromium --app', `${times(s.signInLoadedMs.shell, s.signInLoadedMs.chromium)}`, within(s.signInLoadedMs, 'chromium', 0.75));
const idle = s.idlePssMb;
const idleDiff = idle.shell && idle['bare-cpu'] ? idle.shell.median - idle['bare-cpu'].median : NaN;
target('idle-pss-vs-bare', 'idle PSS ≤ the bare window drawing the same way + 8 MB',
  `${signed(idleDiff, 'MB', 1)} (${signed(idle.shell && idle.bare ? idle.shell.median - idle.bare.median : NaN, 'MB', 1)} against its default drawing)`,
  Number.isFinite(idleDiff) ? idleDiff <= 8 : null);
target('idle-pss-vs-chromium', 'idle PSS ≤ 0.65x Chromium --app', `${times(idle.shell, idle.chromium)}`, within(idle, 'chromium', 0.65));
const cpuRatio = s.busyCpuRatio.shell?.median;
target('hidden-cpu', `CPU of the tree hidden on the busy page ≤ 0.05x shown (${o.cpuSeconds} s each)`,
  Number.isFinite(cpuRatio) ? `${cpuRatio.toFixed(3)}x (${fmt(s.busyHiddenCorePct.shell.median, '%')} against ${fmt(s.busyShownCorePct.shell.median, '%')} of a core)` : '–',
  Number.isFinite(cpuRatio) ? cpuRatio <= 0.05 : null);
const hiddenBusy = s.busyHiddenRatio.shell?.median;
target('hidden-pss', `PSS after ${o.hiddenMinutes} min hidden on the busy page ≤ 1.02x at the close`,
  Number.isFinite(hiddenBusy) ? `${hiddenBusy.toFixed(3)}x` : '–', Number.isFinite(hiddenBusy) ? hiddenBusy <= 1.02 : null);
const soak = s.soakRatio.shell?.median;
target('soak-pss', `PSS after ${o.soakMinutes} min shown on the busy page ≤ 1.05x after ${o.busyMinutes} min`,
  Number.isFinite(soak) ? `${soak.toFixed(3)}x` : '–', Number.isFinite(soak) ? soak <= 1.05 : null);
target('warm-loaded-vs-bare', 'second start (warm caches) → first app page ≤ 1.0x the bare window drawing the same way',
  s.warmSignInLoadedMs.shell ? `${vsCpu(s.warmSignInLoadedMs)}; ${times(s.warmSignInLoadedMs.shell, s.warmSignInLoadedMs.chromium)} Chromium's` : '–',
  within(s.warmSignInLoadedMs, 'bare-cpu', 1.0));
for (const [compositor, w] of Object.entries(s.wayland ?? {})) {
  const shown = w.shownMs.shell ? `, window shown ${vsCpu(w.shownMs)}` : ', window shown not observed';
  target(`wayland-${compositor}`, `the start-up rows on ${compositor} (Wayland): reported`,
    `first app page ${vsCpu(w.signInLoadedMs)}, ${times(w.signInLoadedMs.shell, w.signInLoadedMs.chromium)} Chromium${shown}`, null);
}
if (s.hiddenRatio.shell) {
  target('hidden-idle-pss', `hidden main window ≤ 0.6x visible PSS after ${o.hiddenSeconds} s`, `${s.hiddenRatio.shell.median.toFixed(2)}x`, s.hiddenRatio.shell.median <= 0.6);
}
for (const r of commands.results) {
  target(`commands-${r.cmd}`, `command round trip p50 ≤ 0.5 ms (${r.cmd})`, `${r.p50.toFixed(3)} ms (p99 ${r.p99.toFixed(3)} ms)`, r.p50 <= 0.5);
}
target('bridge', 'bridge main-thread overhead ≤ 5 %, no long task', `${bridge.mainOverheadPct >= 0 ? '+' : ''}${bridge.mainOverheadPct.toFixed(1)} %, ${bridge.bridgeLongTasks} long tasks`, bridge.mainOverheadPct <= 5 && bridge.bridgeLongTasks === 0);

const waylandNote = o.wayland?.length ? `; on Wayland (${o.wayland.join(', ')}) ${o.waylandRuns} cold starts of each` : '';
const lines = [
  '# Benchmark results',
  '',
  `- date: ${startup.date.slice(0, 16).replace('T', ' ')} UTC`,
  `- machine: ${startup.machine.cpus} × ${startup.machine.cpu}${pinned(startup.machine)}, ${startup.machine.memoryGb} GB; virtual display (Xvfb, no GPU); load average before ${startup.loadBefore}, after ${startup.loadAfter}`,
  `- command: \`${command}\``,
  `- shell: the test build; bare: \`bench/bare_webview.c\`; Chromium: the Debian package in \`--app\` mode, fresh profile per run`,
  `- rounds: ${o.runs} interleaved rounds of cold starts, each program once with the desktop preferring light and once dark (${2 * o.runs} cold starts of each)` +
    `${o.warm ? ', each followed by a quit and a second start in the same world (warm caches)' : ''}${waylandNote}; starts whose main window is then hidden ${o.hiddenRuns}`,
  o.busyMinutes > 0
    ? `- busy page, run once${o.busyRuns > 1 ? ` × ${o.busyRuns}` : ''}: each program ${o.busyMinutes} min, the shell's run lasting ${Math.max(o.soakMinutes, o.busyMinutes)} min; the shell ${o.cpuSeconds} s shown then ${o.hiddenMinutes} min hidden`
    : '- busy page: not run (`--busy-minutes=0`), nor the rows taken on it',
  '',
  'Medians, with the spread (lowest–highest) in brackets.',
  '',
  '| measure | shell | bare WebKitGTK | Chromium --app | shell/bare | shell/Chromium |',
  '|---|---|---|---|---|---|'
];
for (const [label, m, unit] of rows) {
  if (!Object.keys(m).length) continue;
  lines.push(`| ${label} | ${cell(m.shell, unit)} | ${cell(m.bare, unit)} | ${cell(m.chromium, unit)} | ${ratio(m.shell, m.bare)} | ${ratio(m.shell, m.chromium)} |`);
}
lines.push(
  '',
  "The bare window once more, drawing as the shell draws where there is no GPU (no compositing, no OpenGL): what is left is the shell's own cost.",
  '',
  '| measure | shell | bare, CPU drawing | shell/bare | shell − bare |',
  '|---|---|---|---|---|'
);
for (const [label, m, unit] of rows.slice(0, 5)) {
  const cpu = m['bare-cpu'];
  if (!cpu) continue;
  const diff = m.shell.median - cpu.median;
  lines.push(`| ${label} | ${cell(m.shell, unit)} | ${cell(cpu, unit)} | ${ratio(m.shell, cpu)} | ${signed(diff, unit, unit === 'MB' ? 1 : 0)} |`);
}
const frames = s.firstFrames ?? {};
if (Object.keys(frames).length) {
  lines.push(
    '',
    `What each window showed from its map to the first app page's load (3 x 3 points read at each drawing and every 4 ms for ${o.frameMs} ms; cold and warm starts): ` +
      "the first colour the program drew, what the window showed at the map (\"not drawn\": still the grey desktop below it), and the starts in which a drawn frame had the wrong tone (white with the desktop preferring dark, black preferring light). The launch page draws #ffffff light, #0b0d12 dark.",
    '',
    '| program | preference | starts | first drawn | at the map | first = launch page colour | starts with a frame against the preference |',
    '|---|---|---|---|---|---|---|'
  );
  const counts = (c) => Object.entries(c).map(([k, n]) => `${/^[0-9a-f]{6}$/.test(k) ? `#${k}` : k} ×${n}`).join(', ');
  for (const [kind, byScheme] of Object.entries(frames)) {
    for (const [scheme, f] of Object.entries(byScheme)) {
      lines.push(`| ${PROGRAM_NAMES[kind]} | ${scheme} | ${f.starts} | ${counts(f.first)} | ${counts(f.atMap)} | ${f.firstIsLaunchPage} | ${f.againstPreference} |`);
    }
  }
  // One start of the shell's in each preference, colour by colour (every start's are in results.json).
  for (const scheme of ['light', 'dark']) {
    const one = startup.startup.find((r) => r.kind === 'shell' && r.scheme === scheme && r.frames);
    if (one) lines.push('', `The shell's window from its map, first cold start in ${scheme} (ms after the map): ${one.frames.sequence.join(', ')}.`);
  }
}
lines.push(
  '',
  "Each program's steps, from process start (the stand-in's log): its first connection (the first tunnel through the proxy), the launch page running (its reachability probe arrives; the shell alone has one), the service page requested and loaded.",
  '',
  '| program | start | first connection | launch page running | service page requested | service page loaded |',
  '|---|---|---|---|---|---|'
);
for (const kind of ['shell', 'bare-cpu', 'bare', 'chromium']) {
  const cold = [s.tunnelMs, s.launchPageMs, s.signInRequestedMs, s.signInLoadedMs].map((m) => cell(m?.[kind], 'ms'));
  const warm = [s.warmTunnelMs, s.warmLaunchPageMs, s.warmSignInRequestedMs, s.warmSignInLoadedMs].map((m) => cell(m?.[kind], 'ms'));
  lines.push(`| ${PROGRAM_NAMES[kind]} | cold | ${cold.join(' | ')} |`);
  if (warm.some((c) => c !== '–')) lines.push(`| ${PROGRAM_NAMES[kind]} | warm | ${warm.join(' | ')} |`);
}
lines.push(
  '',
  'The main window hidden by a close:',
  '',
  '| measure | median (spread) |',
  '|---|---|',
  `| PSS while visible, idle | ${cell(s.visiblePssMb.shell, 'MB')} |`,
  `| PSS ${o.hiddenSeconds} s after the close | ${cell(s.hiddenPssMb.shell, 'MB')} |`,
  `| hidden / visible | ${s.hiddenRatio.shell ? s.hiddenRatio.shell.median.toFixed(2) : '–'} |`,
  `| shown again (second start → window mapped) | ${cell(s.revealMs.shell, 'ms')} |`
);
if (s.busyCpuRatio.shell || s.soakRatio.shell) {
  lines.push(
    '',
    'The shell on the busy page, long: CPU time of the whole process tree (utime + stime from /proc, as a share of one core) and PSS:',
    '',
    '| measure | median (spread) |',
    '|---|---|',
    `| CPU, ${o.cpuSeconds} s shown | ${cell(s.busyShownCorePct.shell, '%')} |`,
    `| CPU, ${o.cpuSeconds} s hidden (from ${5} s after the close) | ${cell(s.busyHiddenCorePct.shell, '%')} |`,
    `| hidden / shown | ${s.busyCpuRatio.shell ? s.busyCpuRatio.shell.median.toFixed(3) : '–'} |`,
    `| PSS at the close | ${cell(s.busyAtHidePssMb.shell, 'MB')} |`,
    `| PSS after ${o.hiddenMinutes} min hidden | ${cell(s.busyHiddenPssMb.shell, 'MB')} |`,
    `| hidden ${o.hiddenMinutes} min / at the close | ${s.busyHiddenRatio.shell ? s.busyHiddenRatio.shell.median.toFixed(3) : '–'} |`,
    `| PSS after ${o.busyMinutes} min shown | ${cell(s.busyPssMb.shell, 'MB')} |`,
    `| PSS after ${o.soakMinutes} min shown | ${cell(s.soakPssMb.shell, 'MB')} |`,
    `| ${o.soakMinutes} min / ${o.busyMinutes} min | ${s.soakRatio.shell ? s.soakRatio.shell.median.toFixed(3) : '–'} |`
  );
  const curve = (list) => list.map((x) => `${x.min} min ${x.pssMb.toFixed(1)}`).join(', ');
  for (const r of startup.busy.filter((b) => b.kind === 'shell')) lines.push('', `PSS shown, MB by minute on the busy page: ${curve(r.samples)}.`);
  for (const r of startup.hiddenBusy ?? []) lines.push('', `PSS hidden, MB by minute after the close: ${curve(r.samples)}.`);
}
for (const [compositor, w] of Object.entries(s.wayland ?? {})) {
  lines.push(
    '',
    `On Wayland, ${compositor} (headless, a compositor of each start's own; cold starts): ` +
      (compositor === 'weston'
        ? "window shown is the window's first drawn commit in Weston's timeline."
        : 'window shown is not observed here (mutter tells nothing of its windows but through a screen cast).'),
    '',
    '| measure | shell | bare WebKitGTK | bare, CPU drawing | Chromium --app | shell/bare, CPU drawing | shell/Chromium |',
    '|---|---|---|---|---|---|---|'
  );
  for (const [label, m, unit] of [['process start → first app page loaded', w.signInLoadedMs, 'ms'], ['process start → window shown', w.shownMs, 'ms'], ['PSS, idle on the first app page', w.idlePssMb, 'MB']]) {
    if (!Object.keys(m).length) continue;
    lines.push(`| ${label} | ${cell(m.shell, unit)} | ${cell(m.bare, unit)} | ${cell(m['bare-cpu'], unit)} | ${cell(m.chromium, unit)} | ${ratio(m.shell, m['bare-cpu'])} | ${ratio(m.shell, m.chromium)} |`);
  }
}
lines.push(
  '',
  `Command round trip (page → shell → page), ${commands.calls} calls each, the page's clock resolving ${Math.round(Math.max(...commands.results.map((r) => r.resolution)) * 1000)} µs:`,
  '',
  '| command | p50 | p90 | p99 | max |',
  '|---|---|---|---|---|'
);
for (const r of commands.results) {
  lines.push(`| \`${r.cmd}\` (${r.what}) | ${r.p50.toFixed(3)} ms | ${r.p90.toFixed(3)} ms | ${r.p99.toFixed(3)} ms | ${r.max.toFixed(3)} ms |`);
}
lines.push(
  '',
  `Bridge on a busy page of ${bridge.elements} elements (${bridge.seconds} s × ${bridge.rounds} rounds each way): web-process main thread ` +
    `${bridge.mainThreadMsPerFrame.without.toFixed(2)} ms a frame without the bridge, ${bridge.mainThreadMsPerFrame.with.toFixed(2)} ms with it; ` +
    `the bridge's callbacks ${bridge.bridgeOfMainPct.toFixed(1)} % of the main thread's time without it; slowest callback ${bridge.slowestBridgeCallbackMs.toFixed(2)} ms.`,
  '',
  '## Targets',
  '',
  "Reasons for a target not met are written by hand in `bench/reasons.json`, by the target's key.",
  '',
  '| target | measured | | reason | key |',
  '|---|---|---|---|---|'
);
const verdict = (ok) => (ok === true ? 'met' : ok === false ? '**not met**' : ok === null ? 'reported' : '');
for (const t of targets) {
  const ok = t.ok === null && !t.key.startsWith('wayland-') ? 'not measured' : verdict(t.ok);
  lines.push(`| ${t.label} | ${t.measured} | ${ok} | ${t.reason} | \`${t.key}\` |`);
}
lines.push('', 'Raw figures: `bench/results.json`. How each figure is taken: `bench/README.md`.', '');

await writeFile(path.join(resultsDir, 'results.md'), lines.join('\n'));
const strip = (list = []) => list.map(({ procs, hiddenProcs, ...rest }) => ({ ...rest, processes: procs?.map((p) => `${p.comm} ${(p.pssKb / 1024).toFixed(1)} MB`) }));
const wayland = Object.fromEntries(Object.entries(startup.wayland ?? {}).map(([c, list]) => [c, strip(list)]));
await writeFile(
  path.join(resultsDir, 'results.json'),
  JSON.stringify({ command, ...startup, startup: strip(startup.startup), wayland, hidden: strip(startup.hidden), busy: strip(startup.busy), commands, bridge, targets }, null, 2) + '\n'
);
console.log(lines.join('\n'));
