// One stand-in origin and one browser session per test file.
import fs from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { startStandIn } from './stand-in.mjs';
import { settings, tempDir } from './web-assets.mjs';
import { TOOLKIT_ENV } from './desktop.mjs';
import { WebDriver } from './webdriver.mjs';

// The user's preferences, stated everywhere the browser takes them from, every value in both
// cases so that nothing the machine sets fills a gap:
// - GTK's settings.ini, from which the engine takes the colour scheme and reduced motion;
// - GNOME's GSettings colour scheme (org.gnome.desktop.interface color-scheme), which the
//   browser copies over GTK's dark setting at start whenever that schema is installed, and
//   it is wherever the engine is (its network library depends on it). Read from the system's
//   GSettings backend it is the machine's value, "default" on a fresh one, and the page turns
//   light whatever settings.ini says; a key file of the test's own answers instead.
// `hosts`: further hosts outside the service (sign-in and foreign sites) the stand-in serves.
export async function openBrowser({ dark = false, reducedMotion = false, hosts = [] } = {}) {
  // The launch page's tests send it to a port named in its query, so the stand-in takes every
  // port of the service's hosts.
  const standIn = await startStandIn(settings, { anyPort: true, hosts });
  const home = tempDir();
  const config = path.join(home, 'config');
  fs.mkdirSync(path.join(config, 'gtk-4.0'), { recursive: true });
  fs.writeFileSync(path.join(config, 'gtk-4.0', 'settings.ini'), [
    '[Settings]',
    `gtk-application-prefer-dark-theme=${dark}`,
    `gtk-enable-animations=${!reducedMotion}`,
    '',
  ].join('\n'));
  const keyFile = path.join(config, 'glib-2.0', 'settings', 'keyfile');
  fs.mkdirSync(path.dirname(keyFile), { recursive: true });
  fs.writeFileSync(keyFile, [
    '[org/gnome/desktop/interface]',
    `color-scheme='${dark ? 'prefer-dark' : 'prefer-light'}'`,
    '',
  ].join('\n'));
  let wd;
  try {
    wd = await WebDriver.start({
      env: {
        // https goes through the stand-in's proxy, the harness pages on 127.0.0.1 do not.
        GIO_USE_PROXY_RESOLVER: 'libproxy',
        https_proxy: standIn.proxyUrl,
        http_proxy: standIn.proxyUrl,
        no_proxy: '127.0.0.1,localhost',
        HOME: home,
        XDG_CONFIG_HOME: config,
        XDG_CACHE_HOME: path.join(home, 'cache'),
        XDG_DATA_HOME: path.join(home, 'data'),
        ...TOOLKIT_ENV,
        GSETTINGS_BACKEND: 'keyfile',
        // A theme variant named here would set the colour scheme on its own.
        GTK_THEME: undefined,
        MESA_SHADER_CACHE_DISABLE: 'true',
        NO_AT_BRIDGE: '1',
        // Pages need no session bus, and without one the toolkit neither waits on desktop
        // portals (seconds of D-Bus time-outs on a fresh bus) nor takes its colour scheme and
        // motion preferences from them instead of settings.ini.
        DBUS_SESSION_BUS_ADDRESS: 'disabled:',
      },
    });
  } catch (error) {
    await standIn.close();
    throw error;
  }
  return {
    wd,
    standIn,
    async close() {
      try {
        await wd.quit();
      } finally {
        await standIn.close();
        await removeWhenReleased(home);
      }
    },
  };
}

// The engine's helper processes end a moment after the session and may still write to the
// cache until then; each try lists the directory afresh.
async function removeWhenReleased(dir) {
  for (let tries = 1; ; tries++) {
    try {
      fs.rmSync(dir, { recursive: true, force: true });
      return;
    } catch (error) {
      if (tries === 20) throw error;
      await sleep(250);
    }
  }
}
