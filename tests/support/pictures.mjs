// Comparing screenshots: where two pictures of one size differ.

import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);

// The box in which two pictures of one size differ by more than `fuzz` ({ x, y, width, height }),
// or null where they do not.
export async function differingBox(before, after, { fuzz = '4%' } = {}) {
  const { stdout } = await run('convert', [before, after, '-compose', 'difference', '-composite', '-fuzz', fuzz, '-format', '%@', 'info:']);
  const m = /^(\d+)x(\d+)\+(\d+)\+(\d+)$/.exec(stdout.trim());
  return m && Number(m[1]) > 0 && Number(m[2]) > 0 ? { width: Number(m[1]), height: Number(m[2]), x: Number(m[3]), y: Number(m[4]) } : null;
}
