// The launcher badge and progress on a real dock: plank, with the app's item pinned, draws the
// count the page sets and the progress of a running download on the app's icon, and takes them
// off again, as the user sees it in pictures of the dock.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { APP_ID, TestWorld } from '../support/world.mjs';
import { DOWNLOAD_PATH } from '../support/stand-in.mjs';
import { installAppIcon } from '../support/desktop-entries.mjs';
import { startDock } from '../support/dock.mjs';
import { differingBox } from '../support/pictures.mjs';
import { waitFor } from '../support/wait.mjs';

test('a real dock draws the badge and a download\'s progress on the app\'s icon and takes them off again', { timeout: 150000 }, async (t) => {
  const world = await TestWorld.create(t);
  const entry = await world.installApp();
  await installAppIcon({ dataHome: world.dirs.data, appId: APP_ID, size: 64 });
  const dock = await startDock({ env: world.baseEnv, x: world.x, configHome: world.dirs.config, entry });
  t.after(() => dock.stop());

  const lumeq = world.settings.lumeqHost;
  const { shell, win, page } = await world.startOnCommands(lumeq);
  const shot = (name) => path.join(world.output, `dock-${name}.png`);
  // The dock with the app running, before anything is drawn on its icon.
  const plain = await dock.settled(shot('plain'));
  // `moving`: what the dock draws changes as it goes (a progress bar), so any one picture will do.
  const differsFromPlain = (name, { moving = false } = {}) => waitFor(async () => {
    const file = shot(name);
    if (moving) await dock.shot(file);
    else await dock.settled(file);
    return differingBox(plain, file);
  }, {
    timeout: 20000,
    what: `the dock to draw ${name}`
  });
  const backToPlain = (name) => waitFor(async () => !(await differingBox(plain, await dock.settled(shot(name)))), {
    timeout: 20000,
    what: `the dock to take off what it drew (${name})`,
    last: async () => JSON.stringify(await differingBox(plain, shot(name)))
  });

  const badge = async (count) => {
    const answer = await page.invoke('desktop_set_badge', { count });
    assert.deepEqual([answer.ok, answer.value], [true, null], `desktop_set_badge ${count}`);
  };
  await badge(4);
  const counted = await differsFromPlain('badge-4');
  assert.ok(counted.width <= 64 && counted.height <= 64, `drawn on one icon: ${JSON.stringify(counted)}`);
  await badge(0);
  await backToPlain('badge-removed');

  // A slow download: its progress on the icon while it runs, none once it is done.
  const href = `${DOWNLOAD_PATH}?${new URLSearchParams({ name: 'rota.pdf', size: 96 * 1024, chunks: 24, every: 400 })}`;
  await world.clickToRun(win.id, page, `
    const link = Object.assign(document.createElement('a'), { href: ${JSON.stringify(href)}, download: '' });
    document.body.append(link);
    link.click();`);
  const progress = await differsFromPlain('progress', { moving: true });
  assert.ok(progress.width <= 64 && progress.height <= 64, `drawn on one icon: ${JSON.stringify(progress)}`);
  await backToPlain('download-done');
  assert.ok(shell.running);
});
