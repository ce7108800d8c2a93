// Where the desktop has no app for a link (no default browser or mail app, as in this test's
// world, which installs none), the click says what could not be opened, in a notification,
// instead of doing nothing; and the windows pages open come up without GTK's or the engine's
// critical warnings.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { TestWorld } from '../support/world.mjs';
import { COMMANDS_PATH, TITLES } from '../support/pages.mjs';
import { buildSettings } from '../support/build-settings.mjs';
import { sleep, waitFor } from '../support/wait.mjs';

const DOMAIN = buildSettings().serviceDomain;
const SETTLE_MS = 1500;

for (const { name, url, click, title } of [
  {
    name: 'a pop-up of another site',
    url: 'https://elsewhere.example/share?x=1',
    click: (url) => `window.open(${JSON.stringify(url)});`,
    title: 'No web browser to open the link'
  },
  {
    name: 'a mail link',
    url: 'mailto:rota@example.com?subject=Shift%20swap',
    click: (url) => `location.href = ${JSON.stringify(url)};`,
    title: 'No mail app to write the message'
  }
]) {
  test(`with no app for it, ${name} is named in a notification and the page stays`, { timeout: 90000 }, async (t) => {
    const world = await TestWorld.create(t);
    await world.installApp();
    const services = await world.startDesktopServices();
    const { shell, win, page } = await world.startOnCommands(DOMAIN);
    await world.clickToRun(win.id, page, click(url));
    const [shown] = await services.waitForNotifications(1);
    assert.equal(shown.summary, title);
    assert.ok(shown.body.includes(url), `the body names ${url}: ${JSON.stringify(shown.body)}`);
    await sleep(SETTLE_MS);
    assert.equal(services.notifications.length, 1, 'one notification for one click');
    const where = await page.run('return location.href;');
    assert.equal(where.value, `https://${DOMAIN}${COMMANDS_PATH}`, 'the page stayed');
    assert.ok(shell.running);
  });
}

test('pop-up windows of the service open without critical warnings', { timeout: 90000 }, async (t) => {
  const world = await TestWorld.create(t);
  const { shell, win, page } = await world.startOnCommands(DOMAIN);
  const popup = `https://${DOMAIN}/schedules/first`;
  await world.clickToRun(win.id, page, `window.open(${JSON.stringify(popup)});`);
  await waitFor(async () => {
    const all = await world.x.appWindows(shell.wmClass);
    return all.length === 2 && all.some((w) => w.id !== win.id && w.viewable && w.title === TITLES.schedule('first'));
  }, { what: 'the pop-up with its page beside the main window' });
  await sleep(SETTLE_MS);
  const log = await readFile(shell.logFile, 'utf8');
  assert.doesNotMatch(log, /CRITICAL/, 'no critical warning');
});
