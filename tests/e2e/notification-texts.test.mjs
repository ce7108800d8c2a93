// A notification's texts reach the user as text: a page's title and body with characters that
// mean something in markup ("<", ">", "&", quotes) show as written, on a server that reads
// bodies as markup (Debian's dunst, and the stand-in announcing "body-markup") and on one that
// does not (the stand-in as it is by default).

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { TestWorld } from '../support/world.mjs';
import { COMMANDS_PATH, TITLES } from '../support/pages.mjs';
import { waitFor } from '../support/wait.mjs';

const TITLE = 'Rota <week 3>.pdf';
const BODY = 'Rota <week 3>.pdf & "Swap <b>requests</b>" \u2014 Ana\'s';
const BODY_AS_MARKUP = 'Rota &lt;week 3&gt;.pdf &amp; &quot;Swap &lt;b&gt;requests&lt;/b&gt;&quot; \u2014 Ana&apos;s';

// A shell whose main window shows the service's command page, and that page.
async function startOnCommands(world) {
  const domain = world.settings.serviceDomain;
  await world.writeState({ lastUrl: `https://${domain}${COMMANDS_PATH}`, zoom: null });
  const shell = world.launch();
  const win = await world.mainWindow(shell);
  const page = await world.standIn.waitForDriver((u) => u.hostname === domain && u.pathname === COMMANDS_PATH, {
    what: 'the command page'
  });
  await world.waitForTitle(win.id, TITLES.commands);
  return { shell, page };
}

async function notify(page, title, body) {
  const outcome = await page.invoke('desktop_notify', { title, body });
  assert.deepEqual(outcome.ok ? { value: outcome.value } : { error: outcome.error }, { value: null });
}

test('dunst shows every word of the body, and no markup of it', { timeout: 90000 }, async (t) => {
  const world = await TestWorld.create(t);
  await world.installApp();
  const dunst = await world.startDunst();
  const { shell, page } = await startOnCommands(world);
  await notify(page, TITLE, BODY);
  const [shown] = await waitFor(async () => {
    const all = await dunst.shown();
    return all.length ? all : null;
  }, { what: 'the notification in dunst' });
  assert.equal(shown.summary, TITLE, 'the title as written');
  assert.equal(shown.text, `${TITLE}\n${BODY}`, `what dunst draws, from its markup ${JSON.stringify(shown.message)}`);
  assert.doesNotMatch(dunst.said, /markup/i, 'dunst had no markup to complain about');
  assert.ok(shell.running);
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
