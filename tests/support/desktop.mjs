// The virtual desktop the web tests, the end-to-end suite and the benchmarks run on: Xvfb on a
// free display, openbox on it (so that maximize, minimize and full screen really happen), a
// session bus, and the toolkit settings that make GTK and WebKit work without a GPU or an
// accessibility bus.  Whatever DISPLAY says, a desktop is always a new one, so a caller's
// desktop, bus or running shell never takes part.
//
// As a program it runs one command on a desktop of its own and stops the desktop afterwards,
// also after a failure or an interrupt:
//   node tests/support/desktop.mjs [--screen WIDTHxHEIGHT] -- <command> [arguments...]

import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { createWriteStream, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { X11 } from './x11.mjs';
import { waitFor } from './wait.mjs';
import { PIDFILE_VARIABLE, killRecordedGroups, spawnGroup, stopGroup } from './processes.mjs';

// Software rendering (Xvfb has no GPU) and no accessibility bus to wait for.
export const TOOLKIT_ENV = { GSK_RENDERER: 'cairo', GTK_A11Y: 'none' };

// The bus configuration activates no services: the desktop portal found on machines without a
// desktop session never answers, and GtkApplication would wait 25 s for it.
const BUS_CONFIG = fileURLToPath(new URL('../../scripts/session-bus.conf', import.meta.url));

// A session bus of its own. systemServices: the system's session configuration instead, with
// the services it activates. logFile: where the daemon's messages go.
export async function startSessionBus({ env = process.env, logFile, systemServices = false } = {}) {
  const config = systemServices ? '--session' : `--config-file=${BUS_CONFIG}`;
  const child = spawnGroup('dbus-daemon', [config, '--nofork', '--nopidfile', '--print-address=1'], {
    env,
    stdio: ['ignore', 'pipe', logFile ? 'pipe' : 'ignore']
  });
  if (logFile) child.stderr.pipe(createWriteStream(logFile));
  const address = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('dbus-daemon printed no address')), 10000);
    child.stdout.on('data', (d) => {
      text += d;
      const line = text.split('\n')[0];
      if (text.includes('\n') && line) {
        clearTimeout(timer);
        resolve(line.trim());
      }
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`dbus-daemon exited with ${code}`));
    });
  }).catch(async (error) => {
    await stopGroup(child);
    throw error;
  });
  return { address, child, stop: () => stopGroup(child) };
}

async function startXvfb(width, height, log) {
  // Display numbers from 50 up: low ones are left to people and tools that assume them. Only the
  // socket in /tmp, not the abstract one, whose name every root and container on the machine
  // shares: a run in a root of its own (scripts/debian-root.sh) never meets another's display.
  for (let n = 50; n < 200; n++) {
    if (existsSync(`/tmp/.X${n}-lock`) || existsSync(`/tmp/.X11-unix/X${n}`)) continue;
    const xvfb = spawnGroup(
      'Xvfb',
      [`:${n}`, '-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp', '-nolisten', 'local', '-noreset'],
      { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] }
    );
    let stderr = '';
    xvfb.stderr.on('data', (d) => (stderr += d));
    const display = await new Promise((resolve) => {
      let text = '';
      const timer = setTimeout(() => resolve(null), 15000);
      xvfb.stdio[3].on('data', (d) => {
        text += d;
        if (text.includes('\n')) {
          clearTimeout(timer);
          resolve(`:${text.trim()}`);
        }
      });
      xvfb.once('exit', () => {
        clearTimeout(timer);
        resolve(null);
      });
    });
    if (display) return { xvfb, display };
    // Another server took the number between the check and the start.
    log(`Xvfb :${n}: ${stderr}`);
    await stopGroup(xvfb);
  }
  throw new Error('could not start Xvfb on any display from :50 to :199');
}

// Starts Xvfb with one screen of width x height, openbox on it, and (unless bus is false) a
// session bus; resolves once the window manager has announced itself on the root window.
// `env` is what a program needs to run on this desktop; stop() ends all of it.
export async function startDesktop({ width = 1920, height = 1080, bus = true, log = () => {} } = {}) {
  const { xvfb, display } = await startXvfb(width, height, log);
  const env = { DISPLAY: display, ...TOOLKIT_ENV };
  const parts = [xvfb];
  const stop = async () => {
    // The window manager goes before the display, so it does not complain about losing it.
    for (const child of parts.reverse()) await stopGroup(child);
  };
  try {
    const openbox = spawnGroup('openbox', ['--sm-disable'], {
      env: { ...process.env, ...env },
      stdio: ['ignore', 'ignore', 'pipe']
    });
    parts.push(openbox);
    openbox.stderr.on('data', (d) => log(`openbox: ${d}`));
    const x = new X11(display);
    await waitFor(async () => /window id/.test(await x.rootProperty('_NET_SUPPORTING_WM_CHECK')), {
      timeout: 15000,
      what: 'openbox to manage the display'
    });
    if (bus) {
      const session = await startSessionBus({ env: { ...process.env, ...env } });
      parts.push(session.child);
      env.DBUS_SESSION_BUS_ADDRESS = session.address;
    }
    return { display, width, height, env, x, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}

// Runs a command on a desktop of its own and resolves to its exit status. The command gets the
// desktop's environment and a pid file (TM_TEST_PIDFILE), through which whatever its tests
// could not stop is stopped here by recorded id.
export async function runOnDesktop(command, args, { screen = {}, env = {}, name = 'desktop' } = {}) {
  const log = (line) => process.stderr.write(line.endsWith('\n') ? line : `${line}\n`);
  const runDir = await mkdtemp(path.join(tmpdir(), 'tm-desktop-run-'));
  const pidFile = path.join(runDir, 'pids');
  let desktop;
  let child;
  let teardown;
  const stopAll = () => {
    teardown ??= (async () => {
      if (child && child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      killRecordedGroups(pidFile);
      await desktop?.stop();
      await rm(runDir, { recursive: true, force: true });
    })();
    return teardown;
  };
  for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
    process.on(signal, async () => {
      await stopAll();
      process.exit(130);
    });
  }
  try {
    desktop = await startDesktop({ ...screen, log });
    log(`${name}: display ${desktop.display} (${desktop.width}x${desktop.height})`);
    child = spawn(command, args, {
      env: { ...process.env, ...desktop.env, ...env, [PIDFILE_VARIABLE]: pidFile },
      stdio: 'inherit'
    });
    return await new Promise((resolve) => {
      child.once('error', (error) => {
        log(`${name}: ${command}: ${error.message}`);
        resolve(127);
      });
      child.once('exit', (code, signal) => resolve(code ?? (signal ? 1 : 0)));
    });
  } catch (error) {
    log(`${name}: ${error.stack || error}`);
    return 1;
  } finally {
    await stopAll();
  }
}

// `--screen 1366x768` as { width, height }.
function parseScreen(text) {
  const m = /^(\d+)x(\d+)$/.exec(text || '');
  if (!m) throw new Error(`a screen size is WIDTHxHEIGHT, not "${text}"`);
  return { width: Number(m[1]), height: Number(m[2]) };
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const argv = process.argv.slice(2);
  const dashes = argv.indexOf('--');
  const options = dashes < 0 ? [] : argv.slice(0, dashes);
  const [command, ...args] = dashes < 0 ? [] : argv.slice(dashes + 1);
  const screenAt = options.indexOf('--screen');
  if (!command || options.length !== (screenAt < 0 ? 0 : 2)) {
    console.error('usage: node tests/support/desktop.mjs [--screen WIDTHxHEIGHT] -- <command> [arguments...]');
    process.exit(2);
  }
  const screen = screenAt < 0 ? {} : parseScreen(options[screenAt + 1]);
  process.exit(await runOnDesktop(command, args, { screen }));
}
