// The README's pictures, made on a virtual desktop with the end-to-end harness (the same stand-in,
// demo pages and desktop as the tests): the main window on the demo in light and dark, the
// offline page, a notification bubble (dunst) and the open menus. Each is cropped to what it
// shows and scaled down.
//
//   node scripts/pictures.mjs <test-build tallowmere> <folder>
//
// It runs on whatever DISPLAY says: scripts/pictures.sh starts a virtual desktop for it
// (tests/support/desktop.mjs) after installing and building.

import { execFile } from 'node:child_process';
import { mkdir, rm, stat } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';
import { buildDirFor } from '../tests/support/build-settings.mjs';

const run = promisify(execFile);

// The pictures this script makes, by file name.
const PICTURES = ['main-window-light.png', 'main-window-dark.png', 'offline-page.png', 'notification.png', 'menu.png'];
const SCALE = '50%';

async function main([binaryArg, folderArg]) {
  if (!binaryArg || !folderArg) throw new Error('usage: node scripts/pictures.mjs <test-build tallowmere> <folder>');
  if (!process.env.DISPLAY) throw new Error('DISPLAY is not set: scripts/pictures.sh runs this on a virtual desktop');
  const binary = path.resolve(binaryArg);
  const folder = path.resolve(folderArg);
  await mkdir(folder, { recursive: true });
  // The harness reads the build's identity when its modules load.
  process.env.TM_BUILD_DIR ??= buildDirFor(binary);
  // The worlds' logs and full-size captures: kept where a caller asks, else thrown away.
  const scratch = process.env.TM_E2E_OUTPUT ? null : path.join(folder, '.work');
  if (scratch) process.env.TM_E2E_OUTPUT = scratch;
  const { TestWorld } = await import('../tests/support/world.mjs');
  const { serveDemo, DEMO_TITLES } = await import('../tests/support/demo-pages.mjs');
  const { startSettingsPortal } = await import('../tests/support/settings-portal.mjs');
  const { newPopover, viewableIds } = await import('../tests/support/popover-menus.mjs');
  const { waitFor, sleep } = await import('../tests/support/wait.mjs');

  // A world per picture set, stopped at once after it (TestWorld's owner interface).
  async function inWorld(name, body) {
    const after = [];
    const owner = { name: `pictures-${name}`, after: (fn) => after.push(fn) };
    try {
      const world = await TestWorld.create(owner, { binary, hosts: [] });
      serveDemo(world.standIn);
      return await body(world);
    } finally {
      for (const fn of after.reverse()) await fn();
    }
  }

  const out = (name) => path.join(folder, name);
  // Scaled down, without the metadata that would make each run's file differ.
  const keep = (from, name, crop) =>
    run('convert', [from, ...(crop ? ['-crop', crop, '+repage'] : []), '-resize', SCALE, '-strip', '-define', 'png:exclude-chunks=date,time', out(name)]);

  async function mainWindowOnTour(world) {
    const { serviceDomain } = world.settings;
    await world.writeState({ lastUrl: `https://${serviceDomain}/dashboard`, zoom: null });
    const shell = world.launch();
    const win = await world.mainWindow(shell);
    await world.waitForTitle(win.id, DEMO_TITLES.tour);
    return { shell, win };
  }

  await inWorld('light', async (world) => {
    const { win } = await mainWindowOnTour(world);
    const { file } = await world.screenshot(win.id, 'light');
    await keep(file, 'main-window-light.png');

    // The menus on F10, on a picture of the screen cut to the window.
    const known = await viewableIds(world);
    await world.x.key(win.id, 'F10');
    await newPopover(world, known, 'the menus to open on F10');
    await sleep(300);
    const screen = path.join(world.output, 'menu-screen.png');
    await world.x.exec('import', ['-window', 'root', screen]);
    const { x, y, width, height } = await world.x.info(win.id);
    await keep(screen, 'menu.png', `${width}x${height}+${x}+${y}`);
  });

  await inWorld('dark', async (world) => {
    const portal = await startSettingsPortal({ env: world.baseEnv, colorScheme: 1 });
    try {
      const { win } = await mainWindowOnTour(world);
      await world.standIn.waitForReport((u, r) => u.pathname === '/dashboard' && r.prefersDark, { what: 'the tour in dark' });
      const { file } = await world.screenshot(win.id, 'dark');
      await keep(file, 'main-window-dark.png');
    } finally {
      await portal.stop();
    }
  });

  await inWorld('offline', async (world) => {
    world.standIn.setUp(false);
    const shell = world.launch();
    const win = await world.mainWindow(shell);
    await world.waitForTitle(win.id, `${world.settings.productName} \u2014 Offline`);
    const { file } = await world.screenshot(win.id, 'offline');
    await keep(file, 'offline-page.png');
  });

  await inWorld('notification', async (world) => {
    await world.installApp();
    const dunst = await world.startDunst();
    const { page } = await world.startOnCommands(world.settings.serviceDomain);
    const sent = await page.invoke('desktop_notify', { title: 'Shift swap request', body: 'Harper asks to swap Friday night for your Sunday early.' });
    if (!sent.ok) throw new Error(`the page could not notify: ${sent.error}`);
    await waitFor(async () => (await dunst.displayed()) > 0, { what: 'the bubble' });
    const bubble = await waitFor(async () => {
      for (const w of await world.x.topLevels()) {
        if (!/dunst/i.test(w.wmClass)) continue;
        const info = await world.x.info(w.id).catch(() => null);
        if (info?.viewable) return info;
      }
      return null;
    }, { what: "dunst's window" });
    await sleep(300);
    const shot = path.join(world.output, 'bubble.png');
    await world.x.screenshot(bubble.id, shot);
    await run('convert', [shot, '-strip', '-define', 'png:exclude-chunks=date,time', out('notification.png')]);
  });

  for (const name of PICTURES) {
    const { size } = await stat(out(name));
    process.stdout.write(`${out(name)}: ${Math.round(size / 1024)} KiB\n`);
  }
  if (scratch) await rm(scratch, { recursive: true, force: true });
}

main(process.argv.slice(2)).then(
  () => process.exit(0),
  (error) => {
    process.stderr.write(`pictures: ${error.stack || error}\n`);
    process.exit(1);
  }
);
