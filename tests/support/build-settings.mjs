// The identity, hosts and schemes a build was configured with, as the build writes them to
// <build>/generated/build_settings.json.  Test code takes them from here and types none of
// them, so a build for another service domain or version is tested against its own values.

import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';

const SETTINGS_FILE = path.join('generated', 'build_settings.json');

export function readBuildSettings(buildDir) {
  const file = path.join(buildDir, SETTINGS_FILE);
  if (!existsSync(file)) throw new Error(`${file} is missing: configure the build first`);
  return JSON.parse(readFileSync(file, 'utf8'));
}

// The build directory a file of the build (the shell binary) belongs to: the nearest one above
// it holding the settings file, or null.
export function findBuildDir(file) {
  let dir = path.dirname(path.resolve(file));
  for (;;) {
    if (existsSync(path.join(dir, SETTINGS_FILE))) return dir;
    const parent = path.dirname(dir);
    if (parent === dir) return null;
    dir = parent;
  }
}

// The build directory for a binary under test: the one it was built in, else TM_BUILD_DIR
// (a binary copied out of its build).
export function buildDirFor(binary) {
  const dir = findBuildDir(binary) ?? process.env.TM_BUILD_DIR;
  if (!dir) throw new Error(`${binary} is in no build directory: set TM_BUILD_DIR to the build it came from`);
  return path.resolve(dir);
}

// The build under test in this process, named by TM_BUILD_DIR, which every runner sets
// (tests/web/run.sh, tests/e2e/suite.mjs, bench/bench.mjs).
let tested;
export function testedBuild() {
  if (!tested) {
    const dir = process.env.TM_BUILD_DIR;
    if (!dir) throw new Error('TM_BUILD_DIR is not set: run the tests through their run.sh');
    tested = { dir, settings: readBuildSettings(dir) };
  }
  return tested;
}

export const buildSettings = () => testedBuild().settings;
