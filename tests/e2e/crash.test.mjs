// The web process of the main window ends abnormally (killed here, as the kernel's memory killer
// or a crash would end it): the window shows its page again by itself; when it ends again at
// once, the window shows the launch page saying the page stopped working, which leads back to
// the page after a wait that grows each time it ends again.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, readdir } from 'node:fs/promises';
import { TestWorld } from '../support/world.mjs';
import { COMMANDS_PATH, TITLES } from '../support/pages.mjs';
import { buildSettings } from '../support/build-settings.mjs';

const settings = buildSettings();
const DOMAIN = settings.serviceDomain;
const HOME = `https://${DOMAIN}${COMMANDS_PATH}`;
const STOPPED_TITLE = `${settings.productName} \u2014 Page Stopped Working`;

// Every process below `root`, as { pid, name, cmdline }.
async function descendants(root) {
  const parents = new Map();
  const names = new Map();
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = await readFile(`/proc/${entry}/stat`, 'utf8');
      // The name is in parentheses and may hold spaces; the parent's pid follows the state.
      const close = stat.lastIndexOf(')');
      names.set(Number(entry), stat.slice(stat.indexOf('(') + 1, close));
      parents.set(Number(entry), Number(stat.slice(close + 2).split(' ')[1]));
    } catch {
      // gone meanwhile
    }
  }
  const found = [];
  const below = (pid) => {
    for (const [child, parent] of parents) {
      if (parent !== pid) continue;
      found.push({ pid: child, name: names.get(child) });
      below(child);
    }
  };
  below(root);
  for (const p of found) p.cmdline = (await readFile(`/proc/${p.pid}/cmdline`, 'utf8').catch(() => '')).split('\0').join(' ').trim();
  return found;
}

// The shell's web processes: the engine's WebKitWebProcess programs (the kernel keeps the first
// 15 characters of a program's name), not its network process.
async function webProcesses(shell) {
  return (await descendants(shell.pid)).filter((p) => p.name.startsWith('WebKitWebProces') || /WebKitWebProcess/.test(p.cmdline.split(' ')[0] ?? ''));
}

// Memory a process holds, in kB, and when it started, in clock ticks since boot.
async function measure(pid) {
  const status = await readFile(`/proc/${pid}/status`, 'utf8').catch(() => '');
  const stat = await readFile(`/proc/${pid}/stat`, 'utf8').catch(() => '');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return { rss: Number(/^VmRSS:\s+(\d+)/m.exec(status)?.[1] ?? 0), started: Number(fields[19] ?? 0) };
}

// A web process that holds a page; the spare process the engine starts for the next page holds
// a few tens of MB until it gets one.
const PAGE_PROCESS_KB = 100 * 1024;

// Kills the web process that shows the page, as a crash or the kernel's memory killer would end
// it, and gives the time. Beside it run the launch page's process (the first one) and a spare
// one; the page's own is the newest that holds a page.
async function killPageProcess(shell) {
  const processes = await webProcesses(shell);
  for (const p of processes) Object.assign(p, await measure(p.pid));
  const holding = processes.filter((p) => p.rss >= PAGE_PROCESS_KB);
  assert.ok(holding.length, `a web process that holds a page (${processes.map((p) => `${p.pid}: ${p.rss} kB`)})`);
  const page = holding.reduce((a, b) => (b.started > a.started ? b : a));
  const at = Date.now();
  process.kill(page.pid, 'SIGKILL');
  return { at, pid: page.pid, among: processes.map((p) => `${p.pid} (${p.rss} kB)`) };
}

test('a killed web process: the page comes back by itself, and a second end at once shows the page stopped working', { timeout: 90000 }, async (t) => {
  const world = await TestWorld.create(t);
  const { shell, win, page: first } = await world.startOnCommands(DOMAIN);

  const killed = await killPageProcess(shell);
  const again = await world.standIn.waitForDriver((u, d) => u.href === HOME && d.id !== first.id && d.time >= killed.at, {
    timeout: 10000,
    what: `the page after its web process ${killed.pid} was killed (of ${killed.among.join(', ')})`
  });
  // How fast is reported, not asserted: a loaded machine stretches it (0.7-0.9 s when quiet).
  t.diagnostic(`the page came back ${again.time - killed.at} ms after the kill`);
  await world.waitForTitle(win.id, TITLES.commands);
  assert.ok(shell.running, 'the shell itself lives on');
  const { value } = await again.run('return location.href;');
  assert.equal(value, HOME, 'the same page');

  // A second end within 10 s: no reload loop, but the launch page saying the page stopped
  // working, which after its wait (held there by a probe the stand-in does not answer yet)
  // returns to the page once the service answers.
  world.standIn.probeMode = 'hang';
  const second = await killPageProcess(shell);
  assert.ok(second.at - killed.at < 10000);
  assert.notEqual(second.pid, killed.pid, 'a new web process served the page');
  await world.waitForTitle(win.id, STOPPED_TITLE, { timeout: 10000 });
  const probe = await world.standIn.waitForProbes(1);
  assert.equal(probe.at(-1).host, DOMAIN, "the offline page waits for the page's own origin");
  assert.ok(!world.standIn.driversWhere((u, d) => d.time >= second.at).length, 'the page was not reloaded');
  world.standIn.probeMode = 'answer';
  world.standIn.release(200);
  await world.standIn.waitForDriver((u, d) => u.href === HOME && d.time >= second.at, {
    timeout: 20000,
    what: 'the page again, from the offline page'
  });
  await world.waitForTitle(win.id, TITLES.commands);
});

// A page whose web process ends each time it loads: reloaded once, then the launch page waits
// longer each time before it tries the page again, so only a few loads fit in half a minute; and
// the page is no longer the place the next start opens.
test('a page that ends its web process at every load is tried a few times, not for ever, and not remembered', { timeout: 120000 }, async (t) => {
  const CRASHING = `https://${DOMAIN}/schedules/crashing`;
  const SPAN_MS = 30000;
  const world = await TestWorld.create(t);
  await world.writeState({ lastUrl: CRASHING, zoom: null });
  const shell = world.launch();
  const win = await world.mainWindow(shell);
  const loads = () => world.standIn.requests.filter((r) => r.path === '/schedules/crashing' && r.method === 'GET');

  const start = Date.now();
  const kills = [];
  let after = 0;
  for (;;) {
    const left = start + SPAN_MS - Date.now();
    if (left <= 0) break;
    const report = await world.standIn
      .waitForReport((u, r) => u.href === CRASHING && r.receivedAt > after, { timeout: left, what: 'the page loaded again' })
      .catch(() => null);
    if (!report) break;
    kills.push(await killPageProcess(shell));
    after = Date.now();
  }
  const count = loads().filter((r) => r.time < start + SPAN_MS).length;
  t.diagnostic(`${count} loads in ${SPAN_MS} ms, at ${loads().map((r) => r.time - start)} ms; killed ${kills.map((k) => k.at - start)}`);
  assert.ok(kills.length >= 2, 'the page loaded and ended at least twice');
  assert.ok(count <= 4, `${count} loads in ${SPAN_MS / 1000} s`);
  await world.waitForTitle(win.id, STOPPED_TITLE, { timeout: 10000 });
  assert.ok(shell.running, 'the shell itself lives on');
  assert.notEqual((await world.readState())?.lastUrl, CRASHING, 'the next start does not open the page');
});
