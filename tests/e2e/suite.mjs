// Runs the end-to-end tests on a virtual desktop of their own: starts Xvfb on a free display
// and openbox on it, runs every *.test.mjs file with `node --test` one file at a time (they
// share the display, and keyboard focus is one per display), then stops everything it
// started, also after a failure or an interrupt. Each test starts its own session bus.
//
// usage: node tests/e2e/suite.mjs <path-to-tallowmere> [test files...]

import { spawn } from 'node:child_process';
import { readdir, readFile, rm, mkdir, mkdtemp } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startDesktop } from './lib/x11.mjs';
import { outputRoot } from './lib/session.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const [binaryArg, ...fileArgs] = process.argv.slice(2);
if (!binaryArg) {
  console.error('usage: run.sh <path-to-tallowmere> [test files...]');
  process.exit(2);
}
const binary = path.resolve(binaryArg);
if (!existsSync(binary)) {
  console.error(`no shell binary at ${binary}`);
  process.exit(2);
}

const files = fileArgs.length
  ? fileArgs.map((f) => path.resolve(f))
  : (await readdir(here)).filter((f) => f.endsWith('.test.mjs')).sort().map((f) => path.join(here, f));

const runDir = await mkdtemp(path.join(tmpdir(), 'tm-e2e-run-'));
const pidFile = path.join(runDir, 'pids');
await mkdir(outputRoot(), { recursive: true });

let desktop;
let finished = false;

async function teardown() {
  if (finished) return;
  finished = true;
  // Whatever a test could not stop (it crashed mid-way) is stopped here, by recorded id.
  const pids = existsSync(pidFile) ? (await readFile(pidFile, 'utf8')).split('\n').filter(Boolean).map(Number) : [];
  for (const pid of pids) {
    try {
      process.kill(-pid, 'SIGKILL');
    } catch {}
  }
  await desktop?.stop();
  await rm(runDir, { recursive: true, force: true });
}

for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.on(signal, async () => {
    await teardown();
    process.exit(130);
  });
}

let code = 1;
try {
  desktop = await startDesktop({ log: (line) => process.stderr.write(line) });
  process.stderr.write(`e2e: display ${desktop.display}, binary ${binary}\n`);
  const child = spawn(process.execPath, ['--test', '--test-concurrency=1', ...files], {
    env: {
      ...process.env,
      DISPLAY: desktop.display,
      TM_E2E_BINARY: binary,
      TM_E2E_PIDFILE: pidFile,
      TM_E2E_OUTPUT: outputRoot()
    },
    stdio: 'inherit'
  });
  code = await new Promise((resolve) => child.once('exit', (c, s) => resolve(c ?? (s ? 1 : 0))));
} catch (err) {
  process.stderr.write(`e2e: ${err.stack || err}\n`);
} finally {
  await teardown();
}
process.exit(code);
