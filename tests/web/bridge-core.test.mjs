// The desktop bridge's core in the WebKit engine: the bridge is the first script of pages on
// the service's hosts, with its configuration written in as a window of the shell writes it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, describe, test } from 'node:test';
import {
  CONFIG_MARKER, bridgeSource, bridgeWith, domain, exposingInternals, launchPage, mainConfig, page, settings,
} from '../support/web-assets.mjs';
import { openBrowser } from '../support/browser.mjs';

const hostCases = JSON.parse(fs.readFileSync(new URL('./fixtures/host-classes.json', import.meta.url), 'utf8'));
const INTERNALS = ['isAppHost', 'isAuthHost', 'isSystemScheme', 'grantsAt', 'isVorrel', 'invoke', 'state'];
const SIGN_IN_HOST = settings.signInHosts[0];
const FOREIGN_HOST = 'foreign.example';
const secondaryConfig = mainConfig({ label: 'page-1', overlay: false, start: null });

let browser;
let wd;
let standIn;

before(async () => {
  browser = await openBrowser({ hosts: [SIGN_IN_HOST, FOREIGN_HOST] });
  ({ wd, standIn } = browser);
});
after(() => browser?.close());

let pageCount = 0;

// Serves a page whose first scripts are `scripts` on https://<host>/ and opens it.
async function openPage(scripts, host = settings.lumeqHost) {
  standIn.reset();
  const path = `/page-${++pageCount}`;
  standIn.setServicePage(host, path, page({ scripts, body: '<main>page</main>' }));
  await wd.navigate(`https://${host}${path}`);
}

function rootDecoration() {
  return wd.execute(`
    const root = document.documentElement;
    return {
      desktop: root.getAttribute('data-tm-desktop'),
      overlay: root.getAttribute('data-tm-overlay'),
      right: root.style.getPropertyValue('--tm-tl-right'),
      bottom: root.style.getPropertyValue('--tm-tl-bottom'),
    };`);
}

describe('the embedded bridge and launch page', () => {
  test('carry every build setting and, in the bridge, the configuration marker once', () => {
    for (const [name, text] of [['bridge.js', bridgeSource], ['index.html', launchPage]]) {
      assert.doesNotMatch(text, /@[A-Z_]+@/, `${name} has an unsubstituted build setting`);
    }
    assert.equal(bridgeSource.split(CONFIG_MARKER).length, 2);
    assert.match(bridgeSource, /const CFG = \/\*__TM_CONFIG__\*\/ \{\};/);
    assert.ok(bridgeSource.includes(`'${settings.vorrelHost}'`));
    assert.equal(bridgeSource.split(`'${settings.assetScheme}:'`).length, 2, 'the app scheme, once');
  });
});

describe('configuration and root decoration', () => {
  test('the root element shows the platform, the overlay and the window-control measures at the zoom', async () => {
    const cases = [
      ['main window at zoom 1', mainConfig(), ['linux', '', '90.00px', '46.00px']],
      ['main window at zoom 2', mainConfig({ zoom: 2 }), ['linux', '', '45.00px', '23.00px']],
      ['main window at zoom 1.25', mainConfig({ zoom: 1.25 }), ['linux', '', '72.00px', '36.80px']],
      ['zoom null counts as 1', mainConfig({ zoom: null }), ['linux', '', '90.00px', '46.00px']],
      ['zoom 0 counts as 1', mainConfig({ zoom: 0 }), ['linux', '', '90.00px', '46.00px']],
      ['a secondary window has no overlay', secondaryConfig, ['linux', null, '90.00px', '46.00px']],
      ['macOS', mainConfig({ platform: 'macos', zoom: 0.5 }), ['macos', '', '180.00px', '92.00px']],
    ];
    for (const [name, config, [desktop, overlay, right, bottom]] of cases) {
      await openPage([bridgeWith(config)]);
      assert.deepEqual(await rootDecoration(), { desktop, overlay, right, bottom }, name);
    }
  });

  test('without the marker replaced the configuration is empty: zoom 1, no overlay, nothing measured', async () => {
    await openPage([exposingInternals(bridgeSource, INTERNALS)]);
    const seen = await wd.execute(`return {
      config: window.__tmDesktop.config,
      identity: Object.entries(window.TallowmereDesktop),
      state: window.__tmInternals.state,
    }`);
    assert.deepEqual(seen, {
      config: {},
      identity: [['version', null], ['platform', null]],
      state: { zoom: 1, fullscreen: false, lightsRight: 0, lightsLeft: 0 },
    });
    assert.deepEqual(await rootDecoration(), { desktop: '', overlay: null, right: '0.00px', bottom: '0.00px' });
  });

  test('sync changes zoom and full screen only with values of the right type and always re-applies', async () => {
    await openPage([bridgeWith(mainConfig())]);
    const steps = [
      ['zoom 2', { zoom: 2, fullscreen: false }, ['linux', '', '45.00px', '23.00px']],
      ['zoom null keeps the zoom', { zoom: null }, ['linux', '', '45.00px', '23.00px']],
      ['a zoom string keeps the zoom', { zoom: '3' }, ['linux', '', '45.00px', '23.00px']],
      ['full screen drops the overlay only', { fullscreen: true }, ['linux', null, '45.00px', '23.00px']],
      ['a full-screen string keeps full screen', { fullscreen: 'false' }, ['linux', null, '45.00px', '23.00px']],
      ['leaving full screen', { fullscreen: false, zoom: 1.25 }, ['linux', '', '72.00px', '36.80px']],
      ['an empty object re-applies', {}, ['linux', '', '72.00px', '36.80px']],
      ['null re-applies', null, ['linux', '', '72.00px', '36.80px']],
    ];
    for (const [name, next, [desktop, overlay, right, bottom]] of steps) {
      // Strip the decoration first, so that each step shows what sync itself puts back.
      const returned = await wd.execute(`
        const root = document.documentElement;
        root.removeAttribute('data-tm-desktop');
        root.removeAttribute('data-tm-overlay');
        root.style.removeProperty('--tm-tl-right');
        root.style.removeProperty('--tm-tl-bottom');
        return [window.__tmDesktop.sync(arguments[0])];`, next);
      assert.deepEqual(returned, [null], `${name}: sync returns nothing`);
      assert.deepEqual(await rootDecoration(), { desktop, overlay, right, bottom }, name);
    }

    await openPage([bridgeWith(secondaryConfig)]);
    await wd.execute('window.__tmDesktop.sync({ zoom: 1, fullscreen: false })');
    assert.equal((await rootDecoration()).overlay, null, 'leaving full screen puts the overlay back on the main window only');
  });
});

describe('what pages see', () => {
  test('window.TallowmereDesktop is frozen, hidden from enumeration, and cannot be replaced or deleted', async () => {
    await openPage([bridgeWith(mainConfig())]);
    const seen = await wd.execute(`
      const descriptor = Object.getOwnPropertyDescriptor(window, 'TallowmereDesktop');
      const before = window.TallowmereDesktop;
      window.TallowmereDesktop = { version: 'forged' };
      const deleted = delete window.TallowmereDesktop;
      return {
        value: Object.assign({}, window.TallowmereDesktop),
        frozen: Object.isFrozen(window.TallowmereDesktop),
        same: before === window.TallowmereDesktop,
        writable: descriptor.writable,
        enumerable: descriptor.enumerable,
        configurable: descriptor.configurable,
        deleted,
        listed: Object.keys(window).includes('TallowmereDesktop'),
      };`);
    assert.deepEqual(seen, {
      value: { version: settings.version, platform: 'linux' },
      frozen: true,
      same: true,
      writable: false,
      enumerable: false,
      configurable: false,
      deleted: false,
      listed: false,
    });
  });

  test('window.__tmDesktop is a frozen ordinary property holding the configuration object itself', async () => {
    const config = mainConfig({ zoom: 1.5 });
    await openPage([bridgeWith(config)]);
    const seen = await wd.execute(`
      const desktop = window.__tmDesktop;
      desktop.config.extra = 1;
      return {
        frozen: Object.isFrozen(desktop),
        configFrozen: Object.isFrozen(desktop.config),
        enumerable: Object.getOwnPropertyDescriptor(window, '__tmDesktop').enumerable,
        members: Object.keys(desktop),
        sync: typeof desktop.sync,
        config: desktop.config,
      };`);
    assert.equal(seen.frozen, true);
    assert.equal(seen.configFrozen, false);
    assert.equal(seen.enumerable, true);
    assert.ok(seen.members.includes('config') && seen.members.includes('sync'));
    assert.equal(seen.sync, 'function');
    assert.deepEqual(seen.config, { ...config, extra: 1 });
  });

  test('only pages that may call the shell find the start location on window.__tmDesktop', async () => {
    // A deep link may name a schedule or a person.
    const start = `https://${settings.vorrelHost}/g/acme/people/ana-lopez?week=7`;
    const cases = [
      ['a page of the service', settings.lumeqHost, true],
      ['a sign-in page', SIGN_IN_HOST, false],
      ['a page of another site', FOREIGN_HOST, false],
    ];
    for (const [name, host, finds] of cases) {
      await openPage([bridgeWith(mainConfig({ start }))], host);
      // Every value reachable from the object, its members' own properties and prototypes
      // included, as text.
      const found = await wd.execute(`
        const seen = new Set();
        const texts = [];
        const walk = (value, depth) => {
          if (value === null || (typeof value !== 'object' && typeof value !== 'function')) {
            texts.push(String(value));
            return;
          }
          if (seen.has(value) || depth > 6) return;
          seen.add(value);
          for (const key of Reflect.ownKeys(value)) {
            const descriptor = Object.getOwnPropertyDescriptor(value, key);
            texts.push(String(key));
            for (const part of [descriptor.value, descriptor.get, descriptor.set]) walk(part, depth + 1);
          }
          walk(Object.getPrototypeOf(value), depth + 1);
        };
        walk(window.__tmDesktop, 0);
        return texts.some((text) => text.includes('ana-lopez'));`);
      assert.equal(found, finds, name);
    }
  });

  test('the bridge adds no global names but its two', async () => {
    const recordNames = 'window.__namesBefore = Object.getOwnPropertyNames(window);';
    await openPage([recordNames, bridgeWith(mainConfig())]);
    const added = await wd.execute(`
      const before = new Set(window.__namesBefore);
      return Object.getOwnPropertyNames(window).filter((name) => !before.has(name) && name !== '__namesBefore').sort();`);
    assert.deepEqual(added, ['TallowmereDesktop', '__tmDesktop']);
  });

  test('a second injection into the same document changes nothing', async () => {
    const catchErrors = 'window.__errors = []; window.addEventListener("error", (e) => window.__errors.push(String(e.message)));';
    const first = mainConfig();
    const second = { ...secondaryConfig, platform: 'macos', version: '9.9.9', lightsRight: 10, zoom: 2 };
    await openPage([catchErrors, bridgeWith(first), bridgeWith(second)]);
    const seen = await wd.execute(`return {
      config: window.__tmDesktop.config,
      identity: Object.assign({}, window.TallowmereDesktop),
      errors: window.__errors,
    }`);
    assert.deepEqual(seen, {
      config: first,
      identity: { version: settings.version, platform: 'linux' },
      errors: [],
    });
    assert.deepEqual(await rootDecoration(), { desktop: 'linux', overlay: '', right: '90.00px', bottom: '46.00px' });
  });
});

describe('documents without a body', () => {
  // The bridge runs as the first script of the document, as the shell injects it.
  const svg = (script) => `<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">` +
    `<script><![CDATA[${script}]]></script><rect width="10" height="10"/></svg>`;
  const xml = (script) => `<?xml version="1.0"?><report xmlns:h="http://www.w3.org/1999/xhtml">` +
    `<h:script><![CDATA[${script}]]></h:script><entry/></report>`;
  for (const [name, document, type] of [['an SVG image', svg, 'image/svg+xml'], ['an XML page', xml, 'application/xml']]) {
    test(`${name}: the bridge boots without throwing and decorates the root`, async () => {
      standIn.reset();
      const path = `/page-${++pageCount}`;
      const guarded = 'window.__bootError = null;' +
        "window.addEventListener('error', (e) => { window.__bootError = String(e.message); });" +
        `try { ${bridgeWith(mainConfig())} } catch (e) { window.__bootError = String(e); }`;
      standIn.setServicePage(settings.lumeqHost, path, document(guarded), type);
      await wd.navigate(`https://${settings.lumeqHost}${path}`);
      const seen = await wd.execute(`return {
        error: window.__bootError,
        bridge: typeof window.__tmDesktop,
        desktop: document.documentElement.getAttribute('data-tm-desktop'),
      };`);
      assert.deepEqual(seen, { error: null, bridge: 'object', desktop: 'linux' });
    });
  }
});

describe('host classes', () => {
  const withDomain = (host) => (typeof host === 'string'
    ? host.replaceAll('{domain}', domain).replaceAll('{DOMAIN}', domain.toUpperCase())
    : host);

  test('app hosts, sign-in hosts and system schemes give the URL policy\'s answers', async () => {
    await openPage([exposingInternals(bridgeWith(mainConfig()), INTERNALS)]);
    const appHosts = hostCases.appHost.map(([host]) => withDomain(host));
    const authHosts = hostCases.authHost.map(([host]) => withDomain(host));
    const urls = hostCases.systemSchemeUrls.map(([url]) => url);
    const seen = await wd.execute(`
      const [appHosts, authHosts, urls] = arguments;
      const { isAppHost, isAuthHost, isSystemScheme } = window.__tmInternals;
      return {
        app: appHosts.map((host) => isAppHost(host)),
        auth: authHosts.map((host) => isAuthHost(host)),
        scheme: urls.map((url) => isSystemScheme(new URL(url).protocol)),
        absent: [isAppHost(), isAuthHost()],
      };`, appHosts, authHosts, urls);
    const table = (cases, answers) => cases.map(([host], i) => [withDomain(host), answers[i]]);
    const expected = (cases) => cases.map(([host, answer]) => [withDomain(host), answer]);
    assert.deepEqual(table(hostCases.appHost, seen.app), expected(hostCases.appHost));
    assert.deepEqual(table(hostCases.authHost, seen.auth), expected(hostCases.authHost));
    assert.deepEqual(table(hostCases.systemSchemeUrls, seen.scheme), expected(hostCases.systemSchemeUrls));
    assert.deepEqual(seen.absent, [false, false]);
  });

  test('the bridge reads its own page\'s address as the shell\'s permission table does', async () => {
    await openPage([exposingInternals(bridgeWith(mainConfig()), INTERNALS)]);
    const pages = hostCases.commandPages.map(([address]) => withDomain(address).replace('{appScheme}', settings.assetScheme));
    const grants = await wd.execute('return arguments[0].map((address) => window.__tmInternals.grantsAt(new URL(address)));', pages);
    assert.deepEqual(pages.map((address, i) => [address, grants[i]]), pages.map((address, i) => [address, hostCases.commandPages[i][1]]));
  });

  test('the system schemes are the build\'s, and the table names every one', () => {
    const listed = hostCases.systemSchemeUrls.filter(([, answer]) => answer).map(([url]) => new URL(url).protocol.slice(0, -1));
    assert.deepEqual([...new Set(listed)].sort(), [...settings.systemSchemes].sort());
  });

  test('the sign-in hosts are the build\'s seven', () => {
    const listed = hostCases.authHost.filter(([host, answer]) => answer && host === host.toLowerCase()).map(([host]) => host);
    assert.deepEqual(listed.sort(), [...settings.signInHosts].sort());
  });

  test('only a page on the Vorrel host is a Vorrel page', async () => {
    const bridge = exposingInternals(bridgeWith(mainConfig()), INTERNALS);
    for (const [host, expected] of [[settings.vorrelHost, true], [settings.lumeqHost, false], [domain, false]]) {
      await openPage([bridge], host);
      assert.equal(await wd.execute('return window.__tmInternals.isVorrel'), expected, host);
    }
  });
});

describe('invoke', () => {
  before(() => openPage([exposingInternals(bridgeWith(mainConfig()), INTERNALS)]));

  test('without a usable command channel it rejects with "IPC unavailable"', async () => {
    const seen = await wd.executeAsync(`
      const outcomes = [];
      for (const channel of [undefined, {}, { invoke: 'not a function' }]) {
        window.__shellIpc = channel;
        try {
          await window.__tmInternals.invoke('desktop_print');
          outcomes.push('resolved');
        } catch (error) {
          outcomes.push([error instanceof Error, error.message]);
        }
      }
      delete window.__shellIpc;
      return outcomes;`);
    assert.deepEqual(seen, Array(3).fill([true, 'IPC unavailable']));
  });

  test('it hands the command and its arguments to the channel it finds at the call, and returns its promise', async () => {
    const seen = await wd.executeAsync(`
      const { invoke } = window.__tmInternals;
      const calls = [];
      const answer = Promise.resolve('answered');
      window.__shellIpc = { invoke(cmd, args) { calls.push(['first', this === window.__shellIpc, cmd, args]); return answer; } };
      const same = invoke('desktop_print') === answer;
      const args = { title: 'Shift swap', body: null };
      const passed = invoke('desktop_notify', args);
      window.__shellIpc = { invoke(cmd, args) { calls.push(['second', true, cmd, args]); return Promise.reject(new Error('denied')); } };
      let rejected = null;
      await invoke('desktop_set_badge', { count: 3 }).catch((error) => { rejected = error.message; });
      window.__shellIpc = { invoke() { throw new Error('channel broke'); } };
      let thrown = null;
      await invoke('desktop_remember', { url: 'x' }).catch((error) => { thrown = error.message; });
      delete window.__shellIpc;
      return { same, resolved: await passed, sameArgs: calls[1][3] === args, calls, rejected, thrown };`);
    assert.deepEqual(seen, {
      same: true,
      resolved: 'answered',
      sameArgs: true,
      calls: [
        ['first', true, 'desktop_print', {}],
        ['first', true, 'desktop_notify', { title: 'Shift swap', body: null }],
        ['second', true, 'desktop_set_badge', { count: 3 }],
      ],
      rejected: 'denied',
      thrown: 'channel broke',
    });
  });
});
