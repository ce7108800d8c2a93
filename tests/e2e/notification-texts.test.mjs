// A notification's texts reach the user as text: a page's title and body with characters that
// mean something in markup ("<", ">", "&", quotes) show as written, on a server that reads
// bodies as markup (Debian's dunst, and the stand-in announcing "body-markup") and on one that
// does not (the stand-in as it is by default).

import { test } from 'node:test';
import { readdir } from 'node:fs/promises';
import path from 'node:path';
import assert from 'node:assert/strict';
import { TestWorld } from '../support/world.mjs';
import { DOWNLOAD_PATH } from '../support/stand-in.mjs';
import { waitFor } from '../support/wait.mjs';

const TITLE = 'Rota <week 3>.pdf';
const BODY = 'Rota <week 3>.pdf & "Swap <b>requests</b>" \u2014 Ana\'s';
const BODY_AS_MARKUP = 'Rota &lt;week 3&gt;.pdf &amp; &quot;Swap &lt;b&gt;requests&lt;/b&gt;&quot; \u2014 Ana&apos;s';

// A shell whose main window shows the service's command page, and that page.
async function startOnCommands(world) {
  return world.startOnCommands(world.settings.serviceDomain);
}

async function notify(page, title, body) {
  const outcome = await page.invoke('desktop_notify', { title, body });
  assert.deepEqual(outcome.ok ? { value: outcome.value } : { error: outcome.error }, { value: null });
}

// What dunst has shown, once it has `count` notifications in its history.
async function shownByDunst(dunst, count) {
  return waitFor(async () => {
    const all = await dunst.shown();
    return all.length >= count ? all : null;
  }, { what: `${count} notification(s) in dunst` });
}

// The page's notification, as dunst draws it: the title and the body exactly as written, each
// character that means something in markup among them; a click on the bubble brings the hidden
// main window back.
for (const { name, title, body } of [
  { name: 'the body', title: TITLE, body: BODY },
  { name: 'the title', title: 'Swaps & cover <3> for "Ana" > Rui', body: 'plain' }
]) {
  test(`dunst shows every word of ${name}, and no markup of it; a click brings the window back`, { timeout: 90000 }, async (t) => {
    const world = await TestWorld.create(t);
    await world.installApp();
    const dunst = await world.startDunst();
    // A panel shows the status icon, so that closing the window posts no notice of its own.
    const panel = await world.startStatusNotifierHost();
    const { shell, win, page } = await startOnCommands(world);
    await panel.waitForItem();
    await notify(page, title, body);
    await waitFor(async () => (await dunst.displayed()) === 1, { what: 'the bubble on the screen' });
    await world.x.close(win.id);
    await waitFor(async () => !(await world.x.info(win.id)).viewable, { what: 'the main window to hide' });
    await dunst.click();
    await world.mainWindow(shell, { what: 'the main window back after a click on the bubble' });

    const [shown] = await shownByDunst(dunst, 1);
    assert.equal(shown.summary, title, 'the title as written');
    assert.equal(shown.text, `${title}\n${body}`, `what dunst draws, from its markup ${JSON.stringify(shown.message)}`);
    assert.doesNotMatch(dunst.said, /markup/i, 'dunst had no markup to complain about');
    assert.ok(shell.running);
  });
}

test("dunst shows a finished download's notification with the file's name as written", { timeout: 90000 }, async (t) => {
  const world = await TestWorld.create(t);
  await world.installApp();
  const dunst = await world.startDunst();
  const { win, page } = await startOnCommands(world);
  const name = 'Swaps & cover <week 3>.pdf';
  const href = `${DOWNLOAD_PATH}?${new URLSearchParams({ name, size: 100 })}`;
  // The user clicks the page's download link.
  await world.clickToRun(win.id, page, `
    const link = Object.assign(document.createElement('a'), { href: ${JSON.stringify(href)}, download: '' });
    document.body.append(link);
    link.click();`);
  const [shown] = await shownByDunst(dunst, 1);
  const saved = await readdir(path.join(world.dirs.home, 'Downloads'));
  assert.equal(saved.length, 1, `one file saved: ${saved}`);
  assert.equal(shown.text, `Download complete\n${saved[0]} was saved to Downloads.`, `from its markup ${JSON.stringify(shown.message)}`);
  assert.match(saved[0], /&/, 'the name keeps its ampersand');
  assert.doesNotMatch(dunst.said, /markup/i, 'dunst had no markup to complain about');
});

// What the server is handed, by what it announces.
for (const { name, capabilities, body } of [
  { name: 'a server that reads bodies as markup gets the body escaped', capabilities: ['actions', 'body', 'body-markup'], body: BODY_AS_MARKUP },
  { name: 'a server that reads bodies as text gets the body as written', capabilities: ['actions', 'body'], body: BODY }
]) {
  test(name, { timeout: 90000 }, async (t) => {
    const world = await TestWorld.create(t);
    await world.installApp();
    const desktop = await world.startDesktopServices({ capabilities });
    if (desktop.portal) {
      t.skip('this machine looks like a sandbox to GIO, which then hands notifications to the portal');
      return;
    }
    const { page } = await startOnCommands(world);
    await notify(page, TITLE, BODY);
    const [shown] = await desktop.waitForNotifications(1);
    assert.equal(shown.summary, TITLE, 'the title: plain text for every server');
    assert.equal(shown.body, body);
  });
}
