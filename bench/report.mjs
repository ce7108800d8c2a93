// Turns one run of bench/run.sh into bench/results.md (a table with the targets) and
// bench/results.json (the figures it was made from).
//
// usage: node bench/report.mjs <startup.json> <commands.json> <bridge.json> <command line>

import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..');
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
const s = startup.summary;

const fmt = (v, unit) => (Number.isFinite(v) ? `${unit === 'MB' ? v.toFixed(1) : Math.round(v)} ${unit}` : '–');
const cell = (m, unit) => (m ? `${fmt(m.median, unit)} (${fmt(m.min, unit).split(' ')[0]}–${fmt(m.max, unit)})` : '–');
const ratio = (a, b) => (a && b ? (a.median / b.median).toFixed(2) : '–');
const verdict = (ok) => (ok ? 'met' : '**not met**');

const rows = [
  ['process start → first app page ("/login") loaded', s.signInLoadedMs, 'ms'],
  ['process start → window shown', s.shownMs, 'ms'],
  ['PSS of the process tree, idle on the first app page', s.idlePssMb, 'MB'],
  [`PSS after ${startup.options.busyMinutes} min on the busy page`, s.busyPssMb, 'MB']
];
const targets = [];
const loaded = s.signInLoadedMs;
targets.push(['first app page ≤ 1.0x bare', `${ratio(loaded.shell, loaded.bare)}x`, loaded.shell.median <= loaded.bare.median]);
targets.push(['first app page ≤ 0.8x Chromium', `${ratio(loaded.shell, loaded.chromium)}x`, loaded.shell.median <= 0.8 * loaded.chromium.median]);
const idle = s.idlePssMb;
targets.push(['idle PSS ≤ bare + 15 MB', `${(idle.shell.median - idle.bare.median >= 0 ? '+' : '')}${(idle.shell.median - idle.bare.median).toFixed(1)} MB`, idle.shell.median <= idle.bare.median + 15]);
targets.push(['idle PSS ≤ 0.9x Chromium', `${ratio(idle.shell, idle.chromium)}x`, idle.shell.median <= 0.9 * idle.chromium.median]);
if (s.hiddenRatio.shell) {
  targets.push([`hidden main window ≤ 0.6x visible PSS after ${startup.options.hiddenSeconds} s`, `${s.hiddenRatio.shell.median.toFixed(2)}x`, s.hiddenRatio.shell.median <= 0.6]);
}
for (const r of commands.results) {
  targets.push([`command round trip p50 ≤ 0.5 ms (${r.cmd})`, `${r.p50.toFixed(3)} ms (p99 ${r.p99.toFixed(3)} ms)`, r.p50 <= 0.5]);
}
targets.push(['bridge main-thread overhead ≤ 5 %, no long task', `${bridge.mainOverheadPct >= 0 ? '+' : ''}${bridge.mainOverheadPct.toFixed(1)} %, ${bridge.bridgeLongTasks} long tasks`, bridge.mainOverheadPct <= 5 && bridge.bridgeLongTasks === 0]);

const lines = [
  '# Benchmark results',
  '',
  `- date: ${startup.date.slice(0, 16).replace('T', ' ')} UTC`,
  `- machine: ${startup.machine.cpus} × ${startup.machine.cpu}, ${startup.machine.memoryGb} GB; virtual display (Xvfb, no GPU); load average before ${startup.loadBefore}, after ${startup.loadAfter}`,
  `- command: \`${command}\``,
  `- shell: the test build; bare: \`bench/bare_webview.c\`; Chromium: the Debian package in \`--app\` mode, fresh profile per run`,
  `- rounds: cold starts of each program ${startup.options.runs}, interleaved; starts whose main window is then hidden ${startup.options.hiddenRuns}; busy ${startup.options.busyRuns} × ${startup.options.busyMinutes} min of each program`,
  '',
  'Medians, with the spread (lowest–highest) in brackets.',
  '',
  '| measure | shell | bare WebKitGTK | Chromium --app | shell/bare | shell/Chromium |',
  '|---|---|---|---|---|---|'
];
for (const [label, m, unit] of rows) {
  lines.push(`| ${label} | ${cell(m.shell, unit)} | ${cell(m.bare, unit)} | ${cell(m.chromium, unit)} | ${ratio(m.shell, m.bare)} | ${ratio(m.shell, m.chromium)} |`);
}
lines.push(
  '',
  "The bare window once more, drawing as the shell draws where there is no GPU (no compositing, no OpenGL): what is left is the shell's own cost.",
  '',
  '| measure | shell | bare, CPU drawing | shell/bare | shell − bare |',
  '|---|---|---|---|---|'
);
for (const [label, m, unit] of rows.slice(0, 3)) {
  const cpu = m['bare-cpu'];
  const diff = cpu ? m.shell.median - cpu.median : NaN;
  lines.push(`| ${label} | ${cell(m.shell, unit)} | ${cell(cpu, unit)} | ${ratio(m.shell, cpu)} | ${Number.isFinite(diff) ? `${diff >= 0 ? '+' : ''}${unit === 'MB' ? diff.toFixed(1) : Math.round(diff)} ${unit}` : '–'} |`);
}
lines.push(
  '',
  "The shell's own steps, from process start (the stand-in's log):",
  '',
  '| step | median (spread) |',
  '|---|---|',
  `| launch page running (its reachability probe arrives) | ${cell(s.launchPageMs.shell, 'ms')} |`,
  `| service page requested | ${cell(s.signInRequestedMs.shell, 'ms')} |`,
  `| service page loaded | ${cell(s.signInLoadedMs.shell, 'ms')} |`,
  '',
  'The main window hidden by a close:',
  '',
  '| measure | median (spread) |',
  '|---|---|',
  `| PSS while visible, idle | ${cell(s.visiblePssMb.shell, 'MB')} |`,
  `| PSS ${startup.options.hiddenSeconds} s after the close | ${cell(s.hiddenPssMb.shell, 'MB')} |`,
  `| hidden / visible | ${s.hiddenRatio.shell ? s.hiddenRatio.shell.median.toFixed(2) : '–'} |`,
  `| shown again (second start → window mapped) | ${cell(s.revealMs.shell, 'ms')} |`,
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
  '| target | measured | |',
  '|---|---|---|'
);
for (const [label, value, ok] of targets) lines.push(`| ${label} | ${value} | ${verdict(ok)} |`);
lines.push('', 'Raw figures: `bench/results.json`. How each figure is taken: `bench/README.md`.', '');

await writeFile(path.join(here, 'results.md'), lines.join('\n'));
const strip = (list) => list.map(({ procs, hiddenProcs, ...rest }) => ({ ...rest, processes: procs?.map((p) => `${p.comm} ${(p.pssKb / 1024).toFixed(1)} MB`) }));
await writeFile(
  path.join(here, 'results.json'),
  JSON.stringify({ command, ...startup, startup: strip(startup.startup), hidden: strip(startup.hidden), busy: strip(startup.busy), commands, bridge }, null, 2) + '\n'
);
console.log(lines.join('\n'));
