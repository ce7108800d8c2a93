// The launch and offline page in the WebKit engine, against a stand-in of the service whose
// probe endpoint answers, drops the connection or hangs.  The page runs on a fake clock, so
// the retry pauses of up to a minute take no time; the network stays real.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import {
  bridgeOnLaunchPage, domain, launchPage, mainConfig, settings, signInUrl, withLeadingScripts,
} from '../support/web-assets.mjs';
import { fakeClock } from './support/fake-clock.mjs';
import { openBrowser } from '../support/browser.mjs';
import { waitFor } from '../support/webdriver.mjs';

const NO_BRIDGE = Symbol('no bridge');
const startUrl = `https://${domain}/dashboard`;
const { productName, lumeqHost, vorrelHost } = settings;
const OFFLINE_TITLE = `${productName} — Offline`;
const RECONNECT_TEXT = `${productName} will reconnect automatically.`;

let browser;
let wd;
let standIn;

before(async () => {
  browser = await openBrowser();
  ({ wd, standIn } = browser);
});
after(() => browser?.close());

// Opens the launch page as the shell does: the bridge (with `start` in its configuration) runs
// first, here after the fake clock.  `probe` is 'close', 'hang' or the status of the answer.
async function openLaunchPage({ to, offline, stopped, start = startUrl, probe = 204 } = {}) {
  standIn.reset();
  if (typeof probe === 'number') standIn.probeStatus = probe;
  else standIn.probeMode = probe;
  const scripts = [fakeClock];
  if (start !== NO_BRIDGE) scripts.push(bridgeOnLaunchPage(mainConfig({ start })));
  standIn.setLocalPage('/index.html', withLeadingScripts(launchPage, scripts));
  const query = new URLSearchParams();
  if (to !== undefined) query.set('to', to);
  if (offline !== undefined) query.set('offline', offline);
  if (stopped !== undefined) query.set('stopped', stopped);
  const search = query.size ? `?${query}` : '';
  await wd.navigate(`${standIn.localOrigin}/index.html${search}`);
}

function view() {
  return wd.execute(`
    const $ = (id) => document.getElementById(id);
    return {
      offline: document.body.classList.contains('is-offline'),
      title: document.title,
      status: $('status').textContent,
      retryDisabled: $('retry').disabled,
      focus: document.activeElement ? document.activeElement.id : null,
      spinnerVisible: $('spinner').classList.contains('visible'),
      spinnerDisplay: getComputedStyle($('spinner')).display,
      shaking: $('offline').classList.contains('shake'),
      pending: window.__clock.pending(),
    };`);
}

const advance = (ms) => wd.execute('window.__clock.advance(arguments[0])', ms);
const probeCount = () => standIn.probes.length;
// Before counting probes that must not have been sent: long enough for one to arrive.
const quietPeriod = () => sleep(200);

// A click as the page sees one; a disabled button gets none.
const clickRetry = () => wd.execute("document.getElementById('retry').click()");

// The Enter key, pressed while the element has the keyboard focus.
async function pressEnter(css) {
  await wd.execute('document.querySelector(arguments[0]).focus()', css);
  wd.key('Return');
}

function waitForProbes(count) {
  return waitFor(`probe ${count}`, () => probeCount() >= count);
}

// The attempt under way has failed once "Try Again" is enabled again.
function waitForFailure() {
  return waitFor('a failed attempt', async () => {
    const now = await view();
    return !now.retryDisabled && now;
  });
}

async function waitForUrl(expected) {
  await waitFor(`the page at ${expected}`, async () => (await wd.currentUrl()) === expected);
}

// Fails `failures` probes in a row and leaves the page waiting for its next automatic retry.
async function failInARow(failures) {
  await openLaunchPage({ probe: 'close' });
  let state = await waitForFailure();
  for (let n = 1; n < failures; n++) {
    await advance(state.pending.at(-1));
    await waitForProbes(n + 1);
    state = await waitForFailure();
  }
  return state;
}

describe('reaching the service', () => {
  test('any response counts as an answer: the page replaces itself with the target', async () => {
    const target = `https://${lumeqHost}/schedules/week`;
    for (const status of [200, 404, 500]) {
      const sent = Date.now();
      await openLaunchPage({ to: target, probe: status });
      await waitForUrl(target);
      const [probe] = standIn.probes;
      assert.equal(probe.host, lumeqHost, `status ${status}`);
      const stamp = probe.url.match(/^\/favicon\.ico\?tm-desktop-check=(\d+)$/);
      assert.ok(stamp, `probe request ${probe.url}`);
      assert.ok(Number(stamp[1]) >= sent - 1000 && Number(stamp[1]) <= Date.now(), 'the time stamp is the current time in ms');
      assert.equal(probeCount(), 1);
    }
  });

  test('which "to" and start are accepted; the rest fall back to the sign-in page', async () => {
    const cases = [
      ['"to" on an app host, as the URL parser writes it', `https://${lumeqHost.toUpperCase()}/schedules?x=1#top`, startUrl, `https://${lumeqHost}/schedules?x=1#top`],
      ['"to" with a port: the probe goes to that port too', `https://${domain}:8443/home`, startUrl, `https://${domain}:8443/home`],
      ['"to" over http', `http://${domain}/home`, startUrl, startUrl],
      ['"to" on another domain', 'https://example.org/home', startUrl, startUrl],
      ['"to" on a host that only ends in the domain\'s letters', `https://not${domain}/home`, startUrl, startUrl],
      ['"to" with a trailing dot', `https://${domain}./home`, startUrl, startUrl],
      ['a relative "to"', '/home', startUrl, startUrl],
      ['an empty "to"', '', startUrl, startUrl],
      ['no "to": the start of the configuration', undefined, `https://${vorrelHost}/g/ward-7`, `https://${vorrelHost}/g/ward-7`],
      ['start over http', undefined, `http://${domain}/home`, signInUrl],
      ['start on a lookalike host', `https://example.org/`, `https://x${domain}/home`, signInUrl],
      ['start null, as in a secondary window', undefined, null, signInUrl],
      ['no bridge in the page', undefined, NO_BRIDGE, signInUrl],
    ];
    for (const [name, to, start, expected] of cases) {
      await openLaunchPage({ to, start });
      await waitForUrl(expected);
      assert.equal(standIn.probes[0].host, new URL(expected).host, name);
    }
  });

  test('the spinner waits 700 ms; an earlier answer leaves without it and without a history entry', async () => {
    standIn.reset();
    standIn.setLocalPage('/before.html', '<!doctype html><title>before</title>');
    await wd.navigate(`${standIn.localOrigin}/before.html`);
    const historyBefore = await wd.execute('return history.length');

    await openLaunchPage({ probe: 'hang' });
    await waitForProbes(1);
    const opacity = () => wd.execute("return getComputedStyle(document.getElementById('spinner')).opacity");
    assert.equal((await view()).spinnerVisible, false);
    assert.equal(await opacity(), '0');
    await advance(699);
    assert.equal((await view()).spinnerVisible, false);
    await advance(1);
    assert.equal((await view()).spinnerVisible, true);
    await waitFor('the spinner to fade in', async () => (await opacity()) === '1');

    standIn.release(204);
    await waitForUrl(startUrl);
    assert.equal(await wd.execute('return history.length'), historyBefore + 1);
  });
});

describe('offline', () => {
  test('a failed first probe shows the offline panel with the focus on "Try Again"', async () => {
    await openLaunchPage({ probe: 'close' });
    const state = await waitForFailure();
    assert.equal(state.offline, true);
    assert.equal(state.title, OFFLINE_TITLE);
    assert.equal(state.focus, 'retry');
    assert.equal(state.status, RECONNECT_TEXT);
    assert.equal(state.spinnerDisplay, 'none');
    assert.equal(state.shaking, false, 'an automatic attempt does not shake');
    assert.deepEqual(state.pending, [700, 5000], 'the spinner\'s timer and the first retry');
    const texts = await wd.execute(`return ['h1', 'p', '#retry'].map((s) => document.querySelector('#offline ' + s).textContent)`);
    assert.deepEqual(texts, [
      'You’re offline',
      `${productName} can’t reach ${domain}. Check your Wi‑Fi or network connection, then try again.`,
      'Try Again',
    ]);
    assert.equal(probeCount(), 1);
  });

  test('a probe that hangs is cut off after 8 s and counts as no answer', async () => {
    await openLaunchPage({ probe: 'hang' });
    await waitForProbes(1);
    await advance(7999);
    assert.equal((await view()).offline, false);
    await advance(1);
    const state = await waitForFailure();
    assert.equal(state.offline, true);
    assert.deepEqual(state.pending, [5000]);
  });

  test('"offline" in the query shows the panel at once, before the first probe settles', async () => {
    await openLaunchPage({ offline: '', probe: 'hang' });
    await waitForProbes(1);
    let state = await view();
    assert.equal(state.offline, true);
    assert.equal(state.title, OFFLINE_TITLE);
    assert.equal(state.retryDisabled, true, 'the first attempt is under way');
    assert.equal(state.status, '', 'an automatic attempt leaves the status line alone');
    await advance(700);
    state = await view();
    assert.equal(state.spinnerDisplay, 'none');

    standIn.release(500);
    await waitForUrl(startUrl);
  });

  test('automatic retries follow the failures after 5, 10, 20, 40 and then every 60 s', async () => {
    await openLaunchPage({ probe: 'close' });
    let state = await waitForFailure();
    assert.deepEqual(state.pending, [700, 5000]);
    const pauses = [];
    for (let n = 2; n <= 7; n++) {
      const pause = state.pending.at(-1);
      pauses.push(pause);
      await advance(pause - 1);
      assert.deepEqual((await view()).pending, [1], 'no retry before its time');
      await advance(1);
      await waitForProbes(n);
      state = await waitForFailure();
      assert.equal(state.pending.length, 1, 'only the next retry is pending');
      assert.equal(state.status, RECONNECT_TEXT);
      assert.equal(state.shaking, false);
    }
    assert.deepEqual(pauses, [5000, 10000, 20000, 40000, 60000, 60000]);
  });
});

describe('user inputs', () => {
  test('"Try Again" starts a manual attempt, ignores input while it runs, and restarts the pauses at 5 s', async () => {
    let state = await failInARow(3);
    assert.deepEqual(state.pending, [20000]);

    standIn.probeMode = 'hang';
    await clickRetry();
    await waitForProbes(4);
    state = await view();
    assert.equal(state.status, 'Connecting…');
    assert.equal(state.retryDisabled, true);
    assert.deepEqual(state.pending, [8000], 'the automatic retry is cancelled; only the time limit runs');

    await clickRetry();
    await pressEnter('body');
    await wd.execute("window.dispatchEvent(new Event('online'))");
    await quietPeriod();
    assert.equal(probeCount(), 4, 'one probe at a time');
    assert.equal((await view()).status, 'Connecting…');

    standIn.probeMode = 'close';
    await advance(8000);
    state = await waitForFailure();
    assert.equal(state.status, RECONNECT_TEXT);
    assert.equal(state.shaking, true, 'a failed manual attempt shakes the panel');
    assert.deepEqual(state.pending, [5000]);

    await advance(5000);
    await waitForProbes(5);
    state = await waitForFailure();
    assert.deepEqual(state.pending, [10000]);
  });

  test('Enter while offline is a manual attempt that keeps the pauses', async () => {
    let state = await failInARow(2);
    assert.deepEqual(state.pending, [10000]);
    await pressEnter('body');
    await waitForProbes(3);
    state = await waitForFailure();
    assert.equal(state.shaking, true);
    assert.deepEqual(state.pending, [20000]);
  });

  test('Enter on the focused "Try Again" is one manual attempt, not a click as well', async () => {
    let state = await failInARow(2);
    await pressEnter('#retry');
    await waitForProbes(3);
    state = await waitForFailure();
    assert.deepEqual(state.pending, [20000], 'a click would have restarted the pauses at 5 s');
    assert.equal(probeCount(), 3);
  });

  test('Enter before the panel shows does nothing', async () => {
    await openLaunchPage({ probe: 'hang' });
    await waitForProbes(1);
    await pressEnter('body');
    await quietPeriod();
    const state = await view();
    assert.equal(state.status, '');
    assert.equal(probeCount(), 1);
  });

  test('the online event retries at once and restarts the pauses; during an attempt only the pauses', async () => {
    let state = await failInARow(3);
    assert.deepEqual(state.pending, [20000]);
    await wd.execute("window.dispatchEvent(new Event('online'))");
    await waitForProbes(4);
    state = await waitForFailure();
    assert.equal(state.shaking, false, 'an automatic attempt');
    assert.deepEqual(state.pending, [5000]);

    await advance(5000);
    await waitForProbes(5);
    state = await waitForFailure();
    assert.deepEqual(state.pending, [10000]);

    standIn.probeMode = 'hang';
    await advance(10000);
    await waitForProbes(6);
    await wd.execute("window.dispatchEvent(new Event('online'))");
    await quietPeriod();
    assert.equal(probeCount(), 6);
    await advance(8000);
    state = await waitForFailure();
    assert.deepEqual(state.pending, [5000]);
  });
});

// The shell sends a window here when its page took its web process down twice in a row, with
// the seconds to wait before trying the page again ("stopped"), longer each time.
describe('a page that stopped working', () => {
  const STOPPED_TITLE = `${productName} — Page Stopped Working`;
  const target = `https://${lumeqHost}/g/acme/schedule`;

  test('says so, with a focused "Try Again" button in a live region, and sends no probe yet', async () => {
    await openLaunchPage({ to: target, stopped: '10' });
    await quietPeriod();
    const state = await view();
    assert.equal(state.offline, true, 'the panel shows');
    assert.equal(state.title, STOPPED_TITLE);
    assert.equal(state.focus, 'retry');
    assert.equal(state.retryDisabled, false);
    assert.equal(state.spinnerDisplay, 'none');
    assert.deepEqual(state.pending, [10000], 'only the wait runs');
    assert.equal(probeCount(), 0);
    const page = await wd.execute(`
      const retry = document.getElementById('retry');
      const live = retry.closest('[aria-live]');
      return {
        texts: ['h1', 'p'].map((s) => document.querySelector('#offline ' + s).textContent),
        button: [retry.tagName, retry.type, retry.tabIndex, retry.textContent],
        live: live && [live.getAttribute('aria-live'), live.contains(document.querySelector('#offline h1'))],
      };`);
    assert.deepEqual(page.texts, [
      'This page stopped working',
      `It closed unexpectedly. ${productName} will try it again in 10 seconds.`,
    ]);
    assert.deepEqual(page.button, ['BUTTON', 'button', 0, 'Try Again']);
    assert.deepEqual(page.live, ['polite', true]);
  });

  test('goes back by itself only after its wait, once the service answers', async () => {
    await openLaunchPage({ to: target, stopped: '40' });
    await advance(39999);
    await quietPeriod();
    assert.equal(probeCount(), 0, 'nothing before the wait is over');
    assert.equal((await view()).title, STOPPED_TITLE);
    await advance(1);
    await waitForUrl(target);
    assert.equal(probeCount(), 1);
  });

  test('waits what the shell says: whole seconds up to ten minutes, else 10 s', async () => {
    const cases = [['20', 20000], ['600', 600000], ['0', 10000], ['-5', 10000], ['2.5', 10000], ['', 10000], ['x', 10000], ['601', 10000]];
    for (const [stopped, wait] of cases) {
      await openLaunchPage({ to: target, stopped });
      assert.deepEqual((await view()).pending, [wait], `stopped=${stopped}`);
    }
  });

  test('"Try Again" and Enter go back at once', async () => {
    for (const press of [clickRetry, () => pressEnter('#retry'), () => pressEnter('body')]) {
      await openLaunchPage({ to: target, stopped: '600' });
      await press();
      await waitForUrl(target);
      assert.equal(probeCount(), 1);
    }
  });

  test('a service that does not answer after the wait turns it into the offline panel', async () => {
    await openLaunchPage({ to: target, stopped: '10', probe: 'close' });
    await advance(10000);
    const state = await waitForFailure();
    assert.equal(state.title, OFFLINE_TITLE);
    assert.equal(state.status, RECONNECT_TEXT);
    assert.deepEqual(state.pending, [5000], 'the retries of the offline panel');
    const heading = await wd.execute("return document.querySelector('#offline h1').textContent");
    assert.equal(heading, 'You’re offline');
  });
});
