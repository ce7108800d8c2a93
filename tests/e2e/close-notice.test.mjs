// Closing the main window keeps the app running for its notifications. Where no panel shows the
// status icon (no watcher, or a watcher without a host, as on stock GNOME), the first close of a
// run says so in one notification with a Quit button, which quits; where a panel shows the icon,
// closing says nothing.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { TestWorld } from '../support/world.mjs';
import { buildSettings } from '../support/build-settings.mjs';
import { sleep, waitFor } from '../support/wait.mjs';

const NAME = buildSettings().productName;
// Long enough for a notification that was going to come to have come.
const SETTLE_MS = 2000;

async function closeMainWindow(world, win) {
  await world.x.close(win.id);
  await waitFor(async () => !(await world.x.info(win.id)).viewable, { what: 'the main window to hide' });
}

// The ids and labels of a notification's actions, from Notify's flat list.
function actionsOf(notification) {
  const pairs = [];
  for (let i = 0; i + 1 < notification.actions.length; i += 2) pairs.push([notification.actions[i], notification.actions[i + 1]]);
  return pairs;
}

test('without a panel the first close says once that the app keeps running; its Quit quits', { timeout: 90000 }, async (t) => {
  const world = await TestWorld.create(t);
  await world.installApp();
  const services = await world.startDesktopServices();
  const { shell, win } = await world.startOnSignIn();

  await closeMainWindow(world, win);
  const [notice] = await services.waitForNotifications(1);
  assert.equal(notice.summary, `${NAME} keeps running`);
  assert.match(notice.body, new RegExp(`leaves ${NAME} running to deliver notifications`));
  assert.match(notice.body, /Quit/);
  assert.match(notice.body, /Ctrl\+Q/);
  const quit = actionsOf(notice).find(([, label]) => label === 'Quit');
  assert.ok(quit, `a Quit button among ${JSON.stringify(notice.actions)}`);

  await world.launch();
  await world.mainWindow(shell, { what: 'a second launch to bring the window back' });
  await closeMainWindow(world, win);
  await sleep(SETTLE_MS);
  assert.equal(services.notifications.length, 1, 'a second close says nothing');
  assert.ok(shell.running, 'closing does not end the app');

  await services.click(notice.id, quit[0]);
  const exit = await Promise.race([shell.exit, sleep(10000).then(() => null)]);
  assert.ok(exit, 'the notification\'s Quit ends the process');
  assert.equal(exit.code, 0, `and cleanly (got ${JSON.stringify(exit)})`);
});

for (const { name, host, said } of [
  { name: 'a watcher without a host', host: false, said: true },
  { name: 'a panel that shows the status icon', host: true, said: false }
]) {
  test(`with ${name}, closing ${said ? 'says' : 'does not say'} that the app keeps running`, { timeout: 90000 }, async (t) => {
    const world = await TestWorld.create(t);
    await world.installApp();
    const services = await world.startDesktopServices();
    const panel = await world.startStatusNotifierHost({ host });
    const { shell, win } = await world.startOnSignIn();
    if (host) await panel.waitForItem();
    else await sleep(SETTLE_MS);

    await closeMainWindow(world, win);
    await sleep(SETTLE_MS);
    assert.deepEqual(services.notifications.map((n) => n.summary), said ? [`${NAME} keeps running`] : []);
    assert.ok(shell.running);
  });
}
