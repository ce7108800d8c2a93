// A real dock on a test's desktop: Debian's plank, which reads the launcher entries'
// com.canonical.Unity.LauncherEntry signals and draws their count and progress on the app's
// item, with bamfdaemon beside it, through which plank tells running apps by their windows.
// The app's item is pinned to the dock (a launcher for its desktop entry in plank's settings).
// What the user sees of it is read from the screen.

import { mkdir, writeFile } from 'node:fs/promises';
import { pathToFileURL } from 'node:url';
import path from 'node:path';
import { spawnGroup, stopGroup } from './processes.mjs';
import { sleep, waitFor } from './wait.mjs';

const BAMF = '/usr/libexec/bamf/bamfdaemon';

// Starts bamfdaemon and plank on the display and bus of `env` with the app's entry (`entry`,
// the desktop file's path) pinned, its settings in `configHome`; resolves once the dock is on
// the screen and its picture has stopped changing. The result: `window` (the dock's geometry),
// `shot(file)` (a picture of the dock), `settled(file)` (one once two in a row are the same),
// `said`, and `stop()`.
export async function startDock({ env, x, configHome, entry }) {
  const launchers = path.join(configHome, 'plank', 'dock1', 'launchers');
  await mkdir(launchers, { recursive: true });
  await writeFile(path.join(launchers, `${path.basename(entry, '.desktop')}.dockitem`),
    `[PlankDockItemPreferences]\nLauncher=${pathToFileURL(entry).href}\n`);
  const children = [];
  const said = [];
  const start = (program) => {
    const child = spawnGroup(program, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
    const at = said.push(`${path.basename(program)}: `) - 1;
    child.stderr.on('data', (d) => (said[at] += d));
    children.push(child);
  };
  const dock = {
    said,
    stop: async () => {
      for (const child of children.reverse()) await stopGroup(child);
    }
  };
  try {
    start(BAMF);
    start('plank');
    dock.window = await waitFor(async () => {
      for (const w of await x.topLevels()) {
        if (!w.wmClass.includes('plank')) continue;
        const info = await x.info(w.id).catch(() => null);
        if (info?.viewable && info.width > 40) return info;
      }
      return null;
    }, { timeout: 20000, what: 'the dock on the screen', last: () => said.join('\n') });
  } catch (error) {
    await dock.stop();
    throw error;
  }
  dock.shot = (file) => x.exec('import', ['-window', String(dock.window.id), file]);
  dock.settled = async (file) => {
    let previous = null;
    return waitFor(async () => {
      await dock.shot(file);
      const now = await x.exec('identify', ['-format', '%#', file]);
      const same = now === previous;
      previous = now;
      if (!same) await sleep(200);
      return same ? file : null;
    }, { timeout: 15000, what: 'the dock to stop changing' });
  };
  await dock.settled(path.join(configHome, 'dock-start.png'));
  return dock;
}
