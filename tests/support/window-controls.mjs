// The overlaid window controls as a screenshot shows them, at any scale: the buttons of the left
// band (close, minimize, maximize, menu, as the layout the tests set puts them) at the page's
// top-left corner, found as discs that differ from the band's top row above them, with their
// centres, sizes and how sharply their edges are drawn, in the picture's own (device) pixels.
// Any display server's screenshot will do; the measures it is checked against are the band's
// own (shell/src/windows/controls_band.h) times the scale.

import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);

// The layout that puts all four buttons in the left band, in this order.
export const LEFT_LAYOUT = 'close,minimize,maximize,appmenu:';
// The band and the buttons in logical pixels.
export const BAND = { right: 130, bottom: 46, middle: 26, diameter: 24, gap: 6, left: 8, count: 4 };

// The picture's top-left `width` x `height` pixels as rows of [r, g, b].
async function pixels(file, width, height) {
  const { stdout } = await run('convert', [file, '-crop', `${width}x${height}+0+0`, '+repage', '-depth', '8', 'rgb:-'], {
    encoding: 'buffer',
    maxBuffer: 64 * 1024 * 1024
  });
  const rows = [];
  for (let y = 0; y < height; y++) {
    const row = [];
    for (let x = 0; x < width; x++) {
      const at = (y * width + x) * 3;
      row.push([stdout[at], stdout[at + 1], stdout[at + 2]]);
    }
    rows.push(row);
  }
  return rows;
}

const same = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 2);
// Whether `p` lies between `a` and `b` in every channel, and is neither.
const between = (p, a, b) => !same(p, a) && !same(p, b) && p.every((v, i) => v >= Math.min(a[i], b[i]) - 2 && v <= Math.max(a[i], b[i]) + 2);

// Reads the buttons from a screenshot of a window whose page starts within `frame` logical
// pixels of the picture's corner. Gives { buttons: [{ x, y, width, height, blurred }], row }:
// each button's centre and extent in device pixels (the widest run of its fill across and the
// tallest down), `blurred` the number of pixels between fill and background at its two ends on
// the middle row (a circle drawn at device pixels has at most one on each side, one drawn at a
// lower scale and stretched has more), and `row` the middle row's y. No buttons: { buttons: [] }.
export async function readControls(file, { scale = 1, frame = 12 } = {}) {
  const width = Math.round((BAND.right + frame) * scale);
  const height = Math.round((BAND.bottom + frame) * scale);
  const rows = await pixels(file, width, height);
  // The band's top, above the discs (14 px down) and below a frame of up to 9 px, as each
  // column shows it without them.
  const top = rows[Math.round(10 * scale)];
  const drawn = (x, y) => !same(rows[y][x], top[x]);
  // The middle row is the one with the most drawn pixels (the discs' diameters).
  let best = { y: -1, runs: [], total: 0 };
  rows.forEach((row, y) => {
    const runs = [];
    for (let x = 0; x < width; x++) {
      if (!drawn(x, y)) continue;
      const start = x;
      while (x < width && drawn(x, y)) x++;
      // Only runs of about a disc's width: the page's own lines and content are not buttons.
      if (Math.abs(x - start - BAND.diameter * scale) <= 2 * scale) runs.push({ start, end: x });
    }
    const total = runs.reduce((sum, r) => sum + r.end - r.start, 0);
    if (total > best.total) best = { y, runs, total };
  });
  if (best.y < 0) return { buttons: [], row: null };
  const buttons = best.runs.map(({ start, end }) => {
    const x = Math.floor((start + end - 1) / 2);
    // Down and up the middle column, through the icon, which differs from the band's top too.
    let up = best.y;
    let down = best.y;
    while (up > 0 && drawn(x, up - 1)) up--;
    while (down < height - 1 && drawn(x, down + 1)) down++;
    // The edge pixels at the two ends of the middle row: blends of the disc and the band's top.
    const row = rows[best.y];
    const inner = (from, step) => row[from + step * Math.round(2 * scale)];
    const edge = (from, step) => {
      let n = 0;
      for (let at = from; at >= 0 && at < width && between(row[at], inner(from, step), top[at]); at += step) n++;
      return n;
    };
    const blurred = Math.max(edge(start, 1), edge(end - 1, -1));
    return { x: (start + end - 1) / 2, y: (up + down) / 2, width: end - start, height: down - up + 1, blurred };
  });
  return { buttons, row: best.y };
}

// What is wrong with the buttons read at `scale`, against the band's measures: [] when they are
// four circles of the band's diameter times the scale, spaced as the band spaces them, centred
// on its middle line, drawn at device pixels, and all inside the band. `origin` is where the
// page's top-left corner is in the picture, in device pixels.
export function controlsFaults({ buttons }, { scale, origin }) {
  const faults = [];
  if (buttons.length !== BAND.count) return [`${buttons.length} buttons instead of ${BAND.count}: ${JSON.stringify(buttons)}`];
  const d = BAND.diameter * scale;
  buttons.forEach((b, i) => {
    const expected = {
      x: origin.x + (BAND.left + i * (BAND.diameter + BAND.gap)) * scale + (d - 1) / 2,
      y: origin.y + BAND.middle * scale - 0.5
    };
    if (Math.abs(b.width - d) > 1 || Math.abs(b.height - d) > 1) faults.push(`button ${i} is ${b.width}x${b.height}, not ${d}x${d}`);
    if (Math.abs(b.x - expected.x) > 1 || Math.abs(b.y - expected.y) > 1) {
      faults.push(`button ${i} is centred at ${b.x},${b.y}, not ${expected.x},${expected.y}`);
    }
    if (b.blurred > 1) faults.push(`button ${i} has ${b.blurred} pixels of blurred edge`);
    if (b.x + b.width / 2 > origin.x + BAND.right * scale || b.y + b.height / 2 > origin.y + BAND.bottom * scale) {
      faults.push(`button ${i} reaches out of the band`);
    }
  });
  return faults;
}
