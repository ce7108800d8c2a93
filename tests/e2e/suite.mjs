// Runs the end-to-end tests on a virtual desktop of their own (tests/support/desktop.mjs): every
// *.test.mjs file, or the files named, with `node --test` one file at a time (they share the
// display, and keyboard focus is one per display). Each test starts its own session bus.
//
// usage: node tests/e2e/suite.mjs <path-to-tallowmere> [test files...]

import { readdir, mkdir } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { buildDirFor, readBuildSettings } from '../support/build-settings.mjs';
import { runOnDesktop } from '../support/desktop.mjs';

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
let buildDir;
try {
  buildDir = buildDirFor(binary);
  readBuildSettings(buildDir);
} catch (error) {
  console.error(error.message);
  process.exit(2);
}
// The test worlds read the build's identity when their module loads.
process.env.TM_BUILD_DIR = buildDir;
const { outputRoot } = await import('../support/world.mjs');

const files = fileArgs.length
  ? fileArgs.map((f) => path.resolve(f))
  : (await readdir(here)).filter((f) => f.endsWith('.test.mjs')).sort().map((f) => path.join(here, f));

await mkdir(outputRoot(), { recursive: true });
process.stderr.write(`e2e: binary ${binary}, build ${buildDir}\n`);
// TM_E2E_NAME_PATTERN: only the tests whose names match it (node's --test-name-pattern).
const only = process.env.TM_E2E_NAME_PATTERN ? [`--test-name-pattern=${process.env.TM_E2E_NAME_PATTERN}`] : [];
const code = await runOnDesktop(process.execPath, ['--test', '--test-concurrency=1', ...only, ...files], {
  name: 'e2e',
  env: { TM_E2E_BINARY: binary, TM_E2E_OUTPUT: outputRoot() }
});
process.exit(code);
