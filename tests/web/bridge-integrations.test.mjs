// What the bridge connects between a page and the shell, in the WebKit engine: links that
// leave, print, notifications, the unread count, the remembered location, section jumps and
// the reachability probe, checked by the commands the page sends and where it goes.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { domain, mainConfig, settings, signInUrl } from '../support/web-assets.mjs';
import { openBrowser } from '../support/browser.mjs';
import { waitFor } from '../support/webdriver.mjs';
import { BridgePages, document, secondaryConfig } from './support/bridge-pages.mjs';

const shared = JSON.parse(fs.readFileSync(new URL('./fixtures/host-classes.json', import.meta.url), 'utf8'));
const withDomain = (text) => text.replaceAll('{domain}', domain).replaceAll('{DOMAIN}', domain.toUpperCase());
const SIGN_IN_HOST = settings.signInHosts[0];
// The launch page's address, as the tests can serve it (see bridgeOnLaunchPage).
const LAUNCH_PAGE = { host: domain, path: '/index.html', launchPage: true };

let browser;
let wd;
let standIn;
let pages;

before(async () => {
  browser = await openBrowser({ hosts: [SIGN_IN_HOST] });
  ({ wd, standIn } = browser);
  pages = new BridgePages(wd, standIn);
});
after(() => browser?.close());

const only = async (...commands) => (await pages.takeCalls()).filter(([cmd]) => commands.includes(cmd));

describe('links', () => {
  // One link whose address, attributes and click each case sets; the page listens where pages
  // do (the link, the document, the window) and keeps every click it sees from navigating.
  const linkPage = document({
    body: `<a id="link" href="/"><span id="inside">link</span></a>
      <map name="m"><area id="area" shape="rect" coords="0,0,10,10" href="/"></map><img usemap="#m" width="10" height="10">
      <a id="bare">no address</a>`,
  });
  const pageListeners = `
    window.__saw = [];
    const listeners = [['link', () => document.getElementById('link')], ['document', () => document], ['window', () => window]];
    for (const [name, target] of listeners) {
      addEventListener('DOMContentLoaded', () => target().addEventListener('click', (event) => {
        window.__saw.push(name);
        event.preventDefault();
      }));
    }
    // Added after the bridge's, on the same node and in the same phase.
    addEventListener('DOMContentLoaded', () => document.addEventListener('click', () => window.__saw.push('document capture'), true));`;

  async function clickLink({ href, id = 'link', attributes = {}, init = {}, pageCancelsFirst = false }) {
    const saw = await wd.execute(`
      const [href, id, attributes, init, pageCancelsFirst] = arguments;
      const link = document.getElementById('link');
      for (const name of [...link.getAttributeNames()]) if (name !== 'id') link.removeAttribute(name);
      if (href !== null) link.setAttribute('href', href);
      document.getElementById('area').setAttribute('href', href ?? '/');
      for (const [name, value] of Object.entries(attributes)) link.setAttribute(name, value);
      const cancel = (event) => event.preventDefault();
      if (pageCancelsFirst) window.addEventListener('click', cancel, true);
      window.__saw = [];
      const target = document.getElementById(id);
      target.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, composed: true, button: 0, detail: 1, ...init }));
      window.removeEventListener('click', cancel, true);
      return window.__saw;`, href, id, attributes, init, pageCancelsFirst);
    const sent = (await only('desktop_open_external')).map(([, args]) => args.url);
    return { sent, pageSaw: saw.length > 0 };
  }

  const leaves = (url) => ({ sent: [url], pageSaw: false });
  const stays = { sent: [], pageSaw: true };

  test('every link of the shared table goes where the shell\'s policy says', async () => {
    await pages.open(linkPage, { before: [pageListeners] });
    for (const [raw, , decision] of shared.urls) {
      const href = withDomain(raw);
      const expected = decision === 'browser' ? leaves(new URL(href).href) : stays;
      assert.deepEqual(await clickLink({ href }), expected, href);
    }
  });

  test('the bridge sends links away only from pages the shell takes that command from; elsewhere the window\'s navigation decides', async () => {
    const cases = [
      ['a page of the service', {}, true],
      ['the launch page', LAUNCH_PAGE, true],
      ['a sign-in page', { host: SIGN_IN_HOST }, false],
      ['a page off the service', { host: null }, false],
    ];
    for (const [name, where, sends] of cases) {
      await pages.open(linkPage, { before: [pageListeners], ...where });
      for (const href of ['https://example.org/help', 'mailto:help@example.org']) {
        assert.deepEqual(await clickLink({ href }), sends ? leaves(href) : stays, `${name}: ${href}`);
      }
    }
  });

  test('relative, nested, area and modified links; links left alone', async () => {
    const base = `https://${settings.lumeqHost}`;
    await pages.open(linkPage, { before: [pageListeners] });
    const cases = [
      ['a relative path', { href: '/schedules?week=2' }, stays],
      ['a protocol-relative foreign link', { href: '//example.org/x' }, leaves('https://example.org/x')],
      ['a click on text inside a foreign link', { href: 'https://example.org/a', id: 'inside' }, leaves('https://example.org/a')],
      ['a foreign image-map area', { href: 'https://example.org/map', id: 'area' }, leaves('https://example.org/map')],
      ['a foreign link with a target of its own', { href: 'https://example.org/', attributes: { target: '_blank' } }, leaves('https://example.org/')],
      ['a foreign link clicked with Control', { href: 'https://example.org/', init: { ctrlKey: true } }, leaves('https://example.org/')],
      ['a foreign link to download', { href: 'https://example.org/rota.pdf', attributes: { download: '' } }, stays],
      ['a foreign link clicked with the middle button', { href: 'https://example.org/', init: { button: 1 } }, stays],
      ['a foreign link whose click the page cancelled first', { href: 'https://example.org/', pageCancelsFirst: true }, stays],
      ['an address that does not parse', { href: 'https://exa mple.org/' }, stays],
      ['an anchor without an address', { href: null, id: 'bare' }, stays],
      ['a fragment of the page', { href: '#top' }, stays],
    ];
    for (const [name, click, expected] of cases) {
      assert.deepEqual(await clickLink(click), expected, name);
    }
    assert.equal(await wd.currentUrl(), `${base}/bridge-${pages.count}`, 'the page never left');
  });
});

describe('print', () => {
  test('on macOS window.print asks the shell and returns at once; elsewhere it stays the engine\'s', async () => {
    for (const [platform, replaced] of [['macos', true], ['linux', false]]) {
      await pages.open(document(), { config: mainConfig({ platform }) });
      const native = await wd.execute("return Function.prototype.toString.call(window.print).includes('[native code]')");
      assert.equal(native, !replaced, platform);
      if (!replaced) continue;
      const seen = await wd.executeAsync(`
        window.__rejections = 0;
        addEventListener('unhandledrejection', () => window.__rejections++);
        const first = window.print();
        window.__ipcRefuses = true;
        window.print();
        await new Promise((resolve) => setTimeout(resolve, 50));
        return { returned: first === undefined, rejections: window.__rejections };`);
      assert.deepEqual(seen, { returned: true, rejections: 0 });
      assert.deepEqual(await only('desktop_print'), [['desktop_print', {}], ['desktop_print', {}]]);
    }
  });
});

describe('notifications', () => {
  before(() => pages.open(document()));

  // Makes a notification, waits for the command's answer and gives what the page saw.
  const notify = (title, options, { refuse = false, throwing = false } = {}) => wd.executeAsync(`
    const [title, options, refuse, throwing] = arguments;
    window.__ipcRefuses = refuse;
    const events = [];
    const n = options === undefined ? new Notification(title) : new Notification(title, options);
    for (const type of ['show', 'error', 'close', 'click']) {
      n['on' + type] = function (event) { events.push('on' + type + (this === n && event.type === type ? '' : ' (wrong)')); if (throwing) throw new Error('page'); };
      n.addEventListener(type, () => events.push(type));
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
    window.__ipcRefuses = false;
    return { events, members: { title: n.title, body: n.body, tag: n.tag, data: n.data, icon: n.icon, silent: n.silent } };`,
  title, options, refuse, throwing);

  const members = (overrides) => ({ title: 'Shift swap', body: '', tag: '', data: null, icon: '', silent: false, ...overrides });

  test('a notification sends its title and body only, and shows, or errs when the shell refuses', async () => {
    await pages.takeCalls();
    const cases = [
      ['title only', ['Shift swap'], { title: 'Shift swap', body: null }, ['onshow', 'show'], members()],
      ['empty options', ['Shift swap', {}], { title: 'Shift swap', body: null }, ['onshow', 'show'], members()],
      ['every option', ['Shift swap', { body: 'Ana took Tuesday', tag: 't-1', data: { id: 7 }, icon: '/i.png', silent: 1 }],
        { title: 'Shift swap', body: 'Ana took Tuesday' }, ['onshow', 'show'],
        members({ body: 'Ana took Tuesday', tag: 't-1', data: { id: 7 }, icon: '/i.png', silent: true })],
      ['a title that is no text', [42, { body: 0, tag: 0 }], { title: '42', body: null }, ['onshow', 'show'], members({ title: '42' })],
    ];
    for (const [name, [title, options], sent, events, expected] of cases) {
      const seen = await notify(title, options);
      assert.deepEqual(seen, { events, members: expected }, name);
      assert.deepEqual(await only('desktop_notify'), [['desktop_notify', sent]], name);
    }
    const refused = await notify('Shift swap', { body: 'x' }, { refuse: true });
    assert.deepEqual(refused.events, ['onerror', 'error'], 'a refused notification errs');
    const throwing = await notify('Shift swap', undefined, { throwing: true });
    assert.deepEqual(throwing.events, ['onshow', 'show'], 'a throwing handler does not stop the listeners');
  });

  test('close emits at once and sends nothing; permission is granted without asking', async () => {
    await pages.takeCalls();
    const seen = await wd.executeAsync(`
      const n = new Notification('t');
      await new Promise((resolve) => setTimeout(resolve, 20));
      const events = [];
      n.onclose = () => events.push('onclose');
      n.addEventListener('close', () => events.push('close'));
      n.close();
      const asked = [];
      const answer = await Notification.requestPermission((p) => { asked.push(p); throw new Error('page'); });
      const descriptor = Object.getOwnPropertyDescriptor(window, 'Notification');
      return {
        events, asked, answer,
        permission: Notification.permission, maxActions: Notification.maxActions,
        name: Notification.name, eventTarget: n instanceof EventTarget,
        descriptor: [descriptor.writable, descriptor.enumerable, descriptor.configurable],
      };`);
    assert.deepEqual(seen, {
      events: ['onclose', 'close'],
      asked: ['granted'],
      answer: 'granted',
      permission: 'granted',
      maxActions: 0,
      name: 'Notification',
      eventTarget: true,
      descriptor: [true, false, true],
    });
    assert.deepEqual((await pages.takeCalls()).map(([cmd]) => cmd).filter((cmd) => cmd !== 'desktop_set_badge' && cmd !== 'desktop_remember'), ['desktop_notify']);
  });
});

describe('badge', () => {
  const bellPage = document({ title: 'Inbox', body: '<nav id="nav"></nav>' });
  // Each step runs in the page, then gives the counts sent since the step before.
  const steps = [
    ['the first push of the page', '', [null]],
    ['a count in the title', "document.title = '(3) Inbox';", [3]],
    ['the same count again', "document.title = '(3) Inbox.';", []],
    ['a count at the end of the title', "document.title = 'Inbox (3)';", [null]],
    ['a count with no space after it', "document.title = '(3)Inbox';", []],
    ['back to a count', "document.title = '(3) Inbox';", [3]],
    ['the bell wins over the title', "nav.innerHTML = '<button aria-label=\"Notifications (12 unread)\">bell</button>';", [12]],
    ['the bell\'s label changes', "nav.firstChild.setAttribute('aria-label', 'Notifications (13 unread)');", [13]],
    ['a bell that says no count gives way to the title', "nav.firstChild.setAttribute('aria-label', 'Notifications (none)');", [3]],
    ['another bell ahead of it', "nav.insertAdjacentHTML('afterbegin', '<button aria-label=\"Notifications (2 unread)\">new</button>');", [2]],
    ['that bell taken away', 'nav.firstElementChild.remove();', [3]],
    ['a bell deep in an added section, first in the document', "document.body.insertAdjacentHTML('afterbegin', '<section><div><button aria-label=\"Notifications (6 unread)\">b</button></div></section>');", [6]],
    ['a text change elsewhere', "nav.append('text');", []],
    ['setAppBadge wins over everything', "navigator.setAppBadge(5); nav.firstChild.setAttribute('aria-label', 'Notifications (20 unread)');", [5]],
    ['setAppBadge without a count', 'navigator.setAppBadge();', [1]],
    ['setAppBadge with a fraction', 'navigator.setAppBadge(2.7);', [2]],
    ['setAppBadge below zero', 'navigator.setAppBadge(-2);', [null]],
    ['clearAppBadge after zero', 'navigator.clearAppBadge();', []],
    ['setAppBadge with text', "navigator.setAppBadge('7');", [7]],
    ['setAppBadge with what is no number', "navigator.setAppBadge('many');", [null]],
    ['the title no longer counts', "document.title = '(9) Inbox';", []],
  ];

  test('the count comes from setAppBadge, the bell or the title, and each change is sent once', async () => {
    await pages.open(bellPage);
    for (const [name, script, counts] of steps) {
      await wd.executeAsync(`const nav = document.getElementById('nav'); ${script} await Promise.resolve();`);
      const sent = (await only('desktop_set_badge')).map(([, args]) => args.count);
      assert.deepEqual(sent, counts, name);
    }
    assert.deepEqual(await wd.executeAsync('return [await navigator.setAppBadge(1), await navigator.clearAppBadge()];'), [null, null]);
  });

  test('a secondary window and a page off the service send no count', async () => {
    const cases = [['secondary window', { config: secondaryConfig() }], ['page off the service', { host: null }]];
    for (const [name, where] of cases) {
      await pages.open(document({ title: '(4) Inbox' }), where);
      await wd.executeAsync("document.title = '(5) Inbox'; navigator.setAppBadge(6); await Promise.resolve();");
      assert.deepEqual(await only('desktop_set_badge'), [], name);
    }
  });
});

describe('last location', () => {
  const advance = (ms) => wd.execute('window.__clock.advance(arguments[0]); return window.__clock.pending();', ms);
  const remembered = async () => (await only('desktop_remember')).map(([, args]) => args.url);

  test('the page load, route changes and history steps are remembered once each burst has been quiet for 600 ms', async () => {
    const start = await pages.open(document(), { clock: true });
    assert.deepEqual(await advance(599), [1]);
    assert.deepEqual(await remembered(), []);
    await advance(1);
    assert.deepEqual(await remembered(), [start], 'the page load');

    const origin = new URL(start).origin;
    const bursts = [
      ['three pushes 100 ms apart', ["history.pushState({ n: 1 }, '', '/schedules/1')", "history.pushState({ n: 2 }, '', '/schedules/2')", "history.pushState({ n: 3 }, '', '/schedules/3')"], `${origin}/schedules/3`],
      ['a replace', ["history.replaceState(null, '', '/availability?week=2#mon')"], `${origin}/availability?week=2#mon`],
      ['a step back', ["history.replaceState(null, '', '/people'); window.__clock.advance(600); window.__calls.length = 0; dispatchEvent(new PopStateEvent('popstate'))"], `${origin}/people`],
    ];
    for (const [name, scripts, url] of bursts) {
      for (const script of scripts) {
        await wd.execute(script);
        await advance(100);
      }
      assert.deepEqual(await remembered(), [], `${name}: nothing before the pause`);
      await advance(499);
      assert.deepEqual(await remembered(), [], `${name}: nothing at 599 ms`);
      await advance(1);
      assert.deepEqual(await remembered(), [url], name);
    }
  });

  test('the history wrappers return the engine\'s result, and its exceptions, untouched', async () => {
    await pages.open(document(), { clock: true });
    await advance(600);
    await pages.takeCalls();
    const pushed = await wd.execute(`
      const returned = history.pushState({ kept: true }, '', '/tasks');
      return { returned: returned === undefined, state: history.state, path: location.pathname };`);
    assert.deepEqual(pushed, { returned: true, state: { kept: true }, path: '/tasks' });
    await advance(100);
    // (In a script of its own: the driver fails a script in which a push was refused after one
    // went through, caught or not.)
    const refused = await wd.execute(`
      try { history.pushState(null, '', 'https://example.org/'); } catch (e) { return e.name; }
      return 'no exception';`);
    assert.equal(refused, 'SecurityError');
    // The pending timer is the one the first push started, not one from the refused push.
    assert.deepEqual(await wd.execute('return window.__clock.pending()'), [500]);
  });

  test('a secondary window and a page off the service remember nothing', async () => {
    for (const [name, where] of [['secondary window', { config: secondaryConfig() }], ['page off the service', { host: null }]]) {
      await pages.open(document(), { clock: true, ...where });
      await wd.execute("history.pushState(null, '', '/schedules')");
      assert.deepEqual(await advance(10000), [], name);
      assert.deepEqual(await remembered(), [], name);
    }
  });
});

describe('section jumps', () => {
  const { lumeqHost, vorrelHost } = settings;
  // Links record their click and stay on the page; a load is seen in the browser's address.
  const navPage = (hrefs) => document({
    body: hrefs.map((href, i) => `<a id="l${i}" href="${href}">${i}</a>`).join('') +
      "<script>for (const a of document.querySelectorAll('a')) a.addEventListener('click', (e) => { e.preventDefault(); window.__clicked = a.getAttribute('href'); });</script>",
  });

  // [page host, page path, links on it, section, what happens]
  const cases = [
    [lumeqHost, '/tasks', ['/home', '/dashboard'], 'home', { clicked: '/dashboard' }],
    [lumeqHost, '/tasks', ['/site-schedule?site=3#today'], 'home', { clicked: '/site-schedule?site=3#today' }],
    [lumeqHost, '/tasks', [], 'home', { loaded: '/post-login' }],
    [lumeqHost, '/tasks', ['/site-schedule', '/my-schedule/'], 'schedule', { clicked: '/my-schedule/' }],
    [lumeqHost, '/tasks', [`https://${lumeqHost}/schedules`, '/schedulesX'], 'schedule', { loaded: '/schedules' }],
    [lumeqHost, '/tasks', ['/my-availability#top'], 'availability', { clicked: '/my-availability#top' }],
    [lumeqHost, '/tasks', [], 'availability', { loaded: '/availability' }],
    [lumeqHost, '/tasks', ['/radiologists'], 'people', { clicked: '/radiologists' }],
    [lumeqHost, '/tasks', ['/users'], 'people', { loaded: '/radiologists' }],
    [lumeqHost, '/tasks', ['/my-profile', '/profile//'], 'settings', { clicked: '/profile//' }],
    [lumeqHost, '/tasks', [], 'settings', { loaded: '/profile' }],
    [vorrelHost, '/g/acme/users', ['/g/acme/users'], 'people', { clicked: '/g/acme/users' }],
    [vorrelHost, '/g/acme/users', ['/g/acme/schedules'], 'home', { loaded: '/g/acme' }],
    [vorrelHost, '/g/acme/inbox', ['/g/acme/me/schedule'], 'schedule', { clicked: '/g/acme/me/schedule' }],
    [vorrelHost, '/g/acme/inbox', [], 'schedule', { loaded: '/g/acme/schedules' }],
    [vorrelHost, '/g/acme', ['/g/acme/time-off/'], 'availability', { clicked: '/g/acme/time-off/' }],
    [vorrelHost, '/g/acme', ['/g/acme/me/profile'], 'settings', { clicked: '/g/acme/me/profile' }],
    [vorrelHost, '/account', ['/g/beta/inbox'], 'availability', { loaded: '/g/beta/me/availability' }],
    [vorrelHost, '/account', ['/users'], 'people', { loaded: '/' }],
    // Workspace names are text, whatever characters they hold.
    [vorrelHost, '/g/a$&b/inbox', [], 'schedule', { loaded: '/g/a$&b/schedules' }],
    [vorrelHost, "/g/$'c$$/inbox", ["/g/$'c$$/me/schedule"], 'schedule', { clicked: "/g/$'c$$/me/schedule" }],
    [vorrelHost, '/account', ['/g/x$`y/inbox'], 'availability', { loaded: '/g/x$%60y/me/availability' }],
    [lumeqHost, '/tasks', ['/dashboard'], 'constructor', { stays: true }],
    [lumeqHost, '/tasks', ['/dashboard'], 'Home', { stays: true }],
  ];

  test('a jump clicks the page\'s own link for the section, or loads the section', async () => {
    for (const [host, path, hrefs, section, expected] of cases) {
      const name = `${section} on ${host}${path} with ${JSON.stringify(hrefs)}`;
      const page = await pages.open(navPage(hrefs), { host, path });
      await wd.execute('window.__tmDesktop.go(arguments[0])', section);
      if (expected.loaded) {
        const target = `https://${host}${expected.loaded}`;
        await waitFor(`${name} to load ${target}`, async () => (await wd.currentUrl()) === target);
      } else {
        const clicked = await wd.execute('return window.__clicked ?? null');
        assert.equal(clicked, expected.clicked ?? null, name);
        assert.equal(await wd.currentUrl(), page, `${name}: stays on the page`);
      }
    }
  });

  test('on a page off the service every jump loads the default start', async () => {
    for (const section of ['home', 'people']) {
      await pages.open(navPage(['/dashboard', '/radiologists']), { host: null });
      await wd.execute('window.__tmDesktop.go(arguments[0])', section);
      await waitFor(`the default start after ${section}`, async () => (await wd.currentUrl()) === signInUrl);
    }
  });
});

describe('the launch and offline page', () => {
  // Its address names the service's domain, but it is the shell's own page.
  test('sends no count and remembers nothing, and a section jump on it loads the default start', async () => {
    await pages.open(document({ title: '(4) Tallowmere' }), { ...LAUNCH_PAGE, clock: true });
    await wd.executeAsync("document.title = '(5) Tallowmere'; history.replaceState(null, '', '/index.html?offline=1'); await Promise.resolve();");
    await wd.execute('window.__clock.advance(10000)');
    assert.deepEqual(await only('desktop_set_badge', 'desktop_remember'), []);
    await wd.execute("window.__tmDesktop.go('schedule')");
    await waitFor('the default start', async () => (await wd.currentUrl()) === signInUrl);
  });
});

describe('reachability', () => {
  const offline = async () => (await only('desktop_offline')).map(([, args]) => args.url);
  // Long enough for a probe that has been answered or dropped to have settled in the page.
  // (A wait of the test's own: the page's timers may be on the fake clock.)
  const settle = () => sleep(500);

  test('a probe that gets any answer reports nothing; one that fails reports the target exactly as passed', async () => {
    await pages.open(document());
    const target = `https://${settings.vorrelHost}/g/acme/schedules?week=two words#today`;
    const cases = [
      ['answered', { probeMode: 'answer', probeStatus: 200 }, []],
      ['answered with 404', { probeMode: 'answer', probeStatus: 404 }, []],
      ['connection dropped', { probeMode: 'close' }, [target]],
    ];
    for (const [name, mode, reported] of cases) {
      standIn.probes.length = 0;
      Object.assign(standIn, mode);
      const before = Date.now();
      await wd.execute('window.__tmDesktop.checkReachable(arguments[0])', target);
      const [probe] = await standIn.waitForProbes(1);
      assert.equal(probe.host, settings.vorrelHost, `${name}: the target's origin is probed`);
      assert.equal(probe.path, '/favicon.ico', name);
      assert.match(probe.search, /^\?tm-desktop-check=\d+$/, name);
      assert.ok(Number(probe.check) >= before - 1000 && Number(probe.check) <= Date.now() + 1000, `${name}: the time in milliseconds`);
      await settle();
      assert.deepEqual(await offline(), reported, name);
    }
    standIn.reset();
  });

  test('a probe without an answer gives up after 6 s; targets that are no absolute URL are not probed', async () => {
    await pages.open(document(), { clock: true });
    standIn.probeMode = 'hang';
    standIn.probes.length = 0;
    // Two targets on two origins: probes of one origin within one millisecond are one request.
    const targets = [`https://${domain}/schedules`, `https://${settings.vorrelHost}/g/acme`];
    await wd.execute('for (const target of arguments[0]) window.__tmDesktop.checkReachable(target);', targets);
    await standIn.waitForProbes(2);
    await wd.execute('window.__clock.advance(5999)');
    await settle();
    assert.deepEqual(await offline(), [], 'nothing before 6 s');
    await wd.execute('window.__clock.advance(1)');
    await waitFor('both checks to give up', async () => (await wd.execute("return window.__calls.filter(([c]) => c === 'desktop_offline').length")) === 2);
    assert.deepEqual((await offline()).sort(), [...targets].sort(), 'each check reports on its own');

    standIn.reset();
    standIn.probeMode = 'close';
    for (const target of ['/schedules', 'not a url', 'mailto:team@example.org', '']) {
      await wd.execute('window.__tmDesktop.checkReachable(arguments[0])', target);
    }
    await settle();
    assert.deepEqual(await offline(), [], 'nothing reported');
    assert.equal(standIn.probes.length, 0, 'nothing probed');
    standIn.reset();
  });
});
