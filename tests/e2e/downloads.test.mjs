// Downloads as the user gets them: the file in the Downloads folder under a name of its own
// (never over a file already there, never outside the folder), the notification naming it, the
// file among the desktop's recently used files, and the progress on the launcher icon while
// downloads run.
//
// The downloads come from the stand-in's /__download route, started by the service's command
// page as a page's own download link would be. The desktop is the test's own: a notification
// server and launcher-entry listener on its bus, the app's desktop entry in its data home.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, readdir, mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { TestWorld } from '../support/world.mjs';
import { DOWNLOAD_PATH, downloadBody } from '../support/stand-in.mjs';
import { buildSettings } from '../support/build-settings.mjs';
import { waitFor } from '../support/wait.mjs';

const settings = buildSettings();
const LUMEQ = settings.lumeqHost;

// A world with the app installed and the desktop services listening, and the shell on the
// Lumeq host's command page.
async function startShell(t, { beforeLaunch } = {}) {
  const world = await TestWorld.create(t);
  await world.installApp();
  const desktop = await world.startDesktopServices();
  if (beforeLaunch) await beforeLaunch(world);
  const { shell, page } = await world.startOnCommands(LUMEQ);
  return { world, desktop, shell, page };
}

// The page follows a download link to the stand-in's route, as an export button would.
function download(page, params) {
  const href = `${DOWNLOAD_PATH}?${new URLSearchParams(params)}`;
  return page.run(`
    const link = document.createElement('a');
    link.href = ${JSON.stringify(href)};
    link.download = '';
    document.body.append(link);
    link.click();
    link.remove();
    return true;`);
}

async function files(folder) {
  try {
    return (await readdir(folder)).sort();
  } catch {
    return [];
  }
}

// The recently used files the desktop keeps (GTK's bookmark file in the data home).
async function recentFiles(world) {
  try {
    const xbel = await readFile(path.join(world.dirs.data, 'recently-used.xbel'), 'utf8');
    return [...xbel.matchAll(/<bookmark href="([^"]+)"/g)].map((m) => m[1]);
  } catch {
    return [];
  }
}

function fileUri(file) {
  return pathToFileURL(file).href;
}

test('two downloads of one name: both kept side by side, each notification names its file, both in the recently used files, progress on the launcher', { timeout: 120000 }, async (t) => {
  const { world, desktop, page } = await startShell(t);
  const folder = path.join(world.dirs.home, 'Downloads');
  const name = 'report.pdf';
  // Slow enough that the launcher shows the download under way.
  const size = 96 * 1024;
  assert.deepEqual(answerOf(await download(page, { name, size, chunks: 12, every: 120 })), true);
  const [first] = await desktop.waitForNotifications(1, { timeout: 20000 });
  assert.equal(first.summary, 'Download complete');
  assert.equal(first.body, 'report.pdf was saved to Downloads.');
  assert.deepEqual(await files(folder), ['report.pdf']);
  assert.ok((await readFile(path.join(folder, 'report.pdf'))).equals(downloadBody(name, size)), 'the whole file');

  await download(page, { name, size: 1000 });
  const [, second] = await desktop.waitForNotifications(2, { timeout: 20000 });
  assert.equal(second.summary, 'Download complete');
  assert.equal(second.body, 'report (1).pdf was saved to Downloads.');
  assert.deepEqual(await files(folder), ['report (1).pdf', 'report.pdf']);
  assert.ok((await readFile(path.join(folder, 'report.pdf'))).equals(downloadBody(name, size)), 'the first file untouched');
  assert.ok((await readFile(path.join(folder, 'report (1).pdf'))).equals(downloadBody(name, 1000)));

  const expected = [fileUri(path.join(folder, 'report.pdf')), fileUri(path.join(folder, 'report (1).pdf'))];
  const recent = await waitFor(async () => {
    const uris = await recentFiles(world);
    return expected.every((u) => uris.includes(u)) ? uris : null;
  }, { what: 'both files in recently-used.xbel', last: () => recentFiles(world) });
  assert.equal(recent.length, 2, 'nothing else in the recently used files');

  // The launcher entry: progress shown part-way while the first one ran, hidden once none runs.
  const progress = desktop.updates.filter((u) => 'progress-visible' in u.properties).map((u) => u.properties);
  assert.ok(progress.some((p) => p['progress-visible'] && p.progress > 0 && p.progress < 1),
    `progress part-way: ${JSON.stringify(progress)}`);
  assert.deepEqual(progress.at(-1), { progress: 0, 'progress-visible': false });
  for (const p of progress) assert.ok(p.progress >= 0 && p.progress <= 1, `in range: ${JSON.stringify(p)}`);
  assert.ok(desktop.updates.every((u) => u.app_uri === `application://${settings.appId}.desktop`));
});

test('downloads go to the XDG download folder, a name cannot leave it, and a failed download leaves no file', { timeout: 120000 }, async (t) => {
  const { world, desktop, page } = await startShell(t, {
    beforeLaunch: async (w) => {
      await mkdir(w.dirs.config, { recursive: true });
      await writeFile(path.join(w.dirs.config, 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Fetched"\n');
    }
  });
  const folder = path.join(world.dirs.home, 'Fetched');
  const outside = async () => (await files(world.dirs.home)).filter((f) => f !== 'Fetched' && !f.startsWith('.'));
  const before = await outside();

  // A climbing path to a hidden file: the name alone, made visible, inside the folder.
  await download(page, { name: '../../.profile', size: 10 });
  const [escaped] = await desktop.waitForNotifications(1, { timeout: 20000 });
  const landed = await files(folder);
  assert.deepEqual(landed, ['profile']);
  assert.equal(escaped.summary, 'Download complete');
  assert.equal(escaped.body, 'profile was saved to Downloads.');
  assert.deepEqual(await outside(), before, 'nothing new in the home folder');
  assert.deepEqual(await files(path.join(world.dirs.home, 'Downloads')), [], 'the fallback folder stays unused');

  await download(page, { name: 'missing.csv', size: 10, status: 404 });
  const [, failed] = await desktop.waitForNotifications(2, { timeout: 20000 });
  assert.equal(failed.summary, 'Download failed');
  assert.equal(failed.body, 'missing.csv could not be downloaded.');
  assert.deepEqual(await files(folder), landed, 'no file left of the failed download');
});

function answerOf(outcome) {
  assert.ok(outcome.ok, `the page's script failed: ${outcome.error}`);
  return outcome.value;
}
