// The shell's menus as the user meets them: popovers, windows without a name or class of their
// own, told apart as the windows that appeared after a key or click, whose items are found as
// the bands of text on a picture of them, top to bottom, and clicked with the pointer.

import assert from 'node:assert/strict';
import path from 'node:path';
import { sleep, waitFor } from './wait.mjs';

// The ids of the windows on screen now.
export async function viewableIds(world) {
  const ids = new Set();
  for (const w of await world.x.topLevels()) {
    const info = await world.x.info(w.id).catch(() => null);
    if (info?.viewable) ids.add(w.id);
  }
  return ids;
}

// A window that was not on screen before (`known`): the popover a key or click opened.
export async function newPopover(world, known, what) {
  return waitFor(async () => {
    for (const w of await world.x.topLevels()) {
      if (known.has(w.id) || w.width < 20 || w.height < 20) continue;
      const info = await world.x.info(w.id).catch(() => null);
      if (info?.viewable) return info;
    }
    return null;
  }, { timeout: 5000, what });
}

// The rows of a popover that hold text, as [top, bottom] in the popover, from a picture of it
// kept as <name>.png in the test's output. Only the labels' part of each row is looked at
// (`from` and `width`: fractions of the popover's width): without a compositor the corners
// outside the popover's rounded frame are black, and their edges grey.
export async function textRows(world, popover, name, { from = 0.2, width = 0.4 } = {}) {
  const file = path.join(world.output, `${name}.png`);
  await sleep(300); // drawn once it is mapped
  await world.x.screenshot(popover.id, file);
  const left = Math.round(popover.width * from);
  const strip = `${Math.round(popover.width * width)}x${popover.height}+${left}+0`;
  const out = await world.x.exec('convert', [file, '-crop', strip, '+repage', '-fill', 'white', '-opaque', 'black',
    '-colorspace', 'gray', '-threshold', '55%', '-negate',
    '-scale', `1x${popover.height}!`, '-depth', '16', 'txt:-']);
  const inky = [];
  for (const m of out.matchAll(/^0,(\d+): \((\d+)/gm)) inky[Number(m[1])] = Number(m[2]) > 0;
  const rows = [];
  for (let y = 0; y < popover.height; y++) {
    if (!inky[y]) continue;
    const last = rows.at(-1);
    if (last && y - last[1] <= 3) last[1] = y;
    else rows.push([y, y]);
  }
  return rows;
}

export async function clickRow(world, popover, row) {
  const x = popover.x + Math.round(popover.width / 2);
  const y = popover.y + Math.round((row[0] + row[1]) / 2);
  await world.x.exec('xdotool', ['mousemove', '--sync', String(x), String(y)]);
  await sleep(200);
  await world.x.exec('xdotool', ['click', '1']);
}

// The application menu's items, top to bottom.
export const APP_MENU = ['About', 'Settings', 'Open at Login', 'Quit'];

// F10, the application menu, and one of its items (`label`), with the pointer.
export async function chooseFromAppMenu(world, win, label) {
  const known = await viewableIds(world);
  await world.x.key(win.id, 'F10');
  const menus = await newPopover(world, known, 'the menus to open on F10');
  const rows = await textRows(world, menus, 'menus-popover');
  known.add(menus.id);
  await clickRow(world, menus, rows[0]);
  const appMenu = await newPopover(world, known, 'the application menu to open');
  // The check mark of Open at Login sits left of the labels: the rows are read from the
  // labels' middle.
  const items = await textRows(world, appMenu, 'application-menu-popover', { from: 0.3, width: 0.4 });
  assert.equal(items.length, APP_MENU.length, `one row per item (${APP_MENU.join(', ')}): ${JSON.stringify(items)}`);
  await clickRow(world, appMenu, items[APP_MENU.indexOf(label)]);
}
