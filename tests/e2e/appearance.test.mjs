// The service's pages get the colour scheme the desktop prefers: GTK's own setting
// (settings.ini here), overruled by the settings portal's colour scheme where a portal runs;
// a dark theme (GTK_THEME, or the theme's name) is dark whatever the portal says.
// A page reports what matchMedia tells it, once loaded and again whenever that changes.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { TestWorld } from '../support/world.mjs';
import { startSettingsPortal } from '../support/settings-portal.mjs';
import { sleep, waitFor } from '../support/wait.mjs';

async function setGtkPrefersDark(world, dark, theme = null) {
  const dir = path.join(world.dirs.config, 'gtk-4.0');
  await mkdir(dir, { recursive: true });
  const themeLine = theme ? `gtk-theme-name=${theme}\n` : '';
  await writeFile(path.join(dir, 'settings.ini'), `[Settings]\ngtk-application-prefer-dark-theme=${dark}\n${themeLine}`);
}

async function withPortal(t, world, options) {
  const portal = await startSettingsPortal({ env: world.baseEnv, ...options });
  t.after(() => portal.stop());
  return portal;
}

// The sign-in page's report a second after it loaded: by then the shell has long had the
// portal's answer, which it asks for at start-up, before any page.
async function settledSignIn(world) {
  return world.standIn.waitForReport((u, r) => u.pathname === '/login' && r.kind === 'settled', {
    what: 'the sign-in page, settled'
  });
}

const CASES = [
  { name: "GTK's setting prefers dark, no portal runs", gtkDark: true, portal: null, dark: true },
  { name: "the portal prefers dark, GTK's setting light", gtkDark: false, portal: { colorScheme: 1 }, dark: true, read: ['ReadOne'] },
  { name: "the portal prefers light, GTK's setting dark", gtkDark: true, portal: { colorScheme: 2 }, dark: false, read: ['ReadOne'] },
  { name: "the portal has no preference, GTK's setting dark", gtkDark: true, portal: { colorScheme: 0 }, dark: true, read: ['ReadOne'] },
  { name: 'a portal from before ReadOne prefers dark', gtkDark: false, portal: { colorScheme: 1, readOne: false }, dark: true, read: ['Read'] },
  // A desktop made dark by its theme rather than by the dark preference.
  { name: 'GTK_THEME is Adwaita:dark, no portal runs', gtkDark: false, env: { GTK_THEME: 'Adwaita:dark' }, portal: null, dark: true },
  { name: 'GTK_THEME is Adwaita:dark, the portal prefers light', gtkDark: false, env: { GTK_THEME: 'Adwaita:dark' }, portal: { colorScheme: 2 }, dark: true, read: ['ReadOne'] },
  { name: "GTK's theme is Adwaita-dark, no portal runs", gtkDark: false, theme: 'Adwaita-dark', portal: null, dark: true },
  { name: "GTK's theme is Adwaita-dark, the portal prefers light", gtkDark: false, theme: 'Adwaita-dark', portal: { colorScheme: 2 }, dark: true, read: ['ReadOne'] }
];

for (const c of CASES) {
  test(`colour scheme: ${c.name}`, { timeout: 60000 }, async (t) => {
    const world = await TestWorld.create(t);
    await setGtkPrefersDark(world, c.gtkDark, c.theme);
    const portal = c.portal && (await withPortal(t, world, c.portal));
    world.launch([], { env: c.env ?? {} });

    const report = await settledSignIn(world);
    assert.equal(report.prefersDark, c.dark, 'prefers-color-scheme: dark on the sign-in page');
    if (portal) {
      assert.deepEqual(portal.calls, c.read.map((m) => `${m} org.freedesktop.appearance color-scheme`),
        'the shell read the colour scheme from the portal, once');
    }
  });
}

test('colour scheme: a change on the portal reaches the open page', { timeout: 60000 }, async (t) => {
  const world = await TestWorld.create(t);
  await setGtkPrefersDark(world, false);
  const portal = await withPortal(t, world, { colorScheme: 0 });
  world.launch();
  assert.equal((await settledSignIn(world)).prefersDark, false, 'light while the portal has no preference');

  // Each step flips the scheme, so the page reports each one once; the last goes back to
  // GTK's setting.
  const changes = () => world.standIn.reports.filter((r) => r.kind === 'scheme');
  for (const [colorScheme, dark] of [[1, true], [2, false], [1, true], [0, false]]) {
    const seen = changes().length;
    await portal.change(colorScheme);
    const report = await waitFor(() => changes()[seen], { what: `the page to see color-scheme ${colorScheme}` });
    assert.equal(report.prefersDark, dark, `prefers-color-scheme: dark after the portal said ${colorScheme}`);
  }
  await sleep(500);
  assert.equal(changes().length, 4, 'one change on the page for each change on the portal');
});
