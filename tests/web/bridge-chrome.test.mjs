// The page under the overlay title bar, in the WebKit engine: headers, sidebars and pinned
// controls moved clear of the window controls, measured where the engine lays them out, and
// presses on empty title-bar space turned into window moves.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { domain, mainConfig, settings } from '../support/web-assets.mjs';
import { openBrowser } from '../support/browser.mjs';
import { BridgePages, document, secondaryConfig } from './support/bridge-pages.mjs';
import * as layouts from './fixtures/layouts.mjs';

let browser;
let wd;
let pages;

const SIGN_IN_HOST = settings.signInHosts[0];

before(async () => {
  browser = await openBrowser({ hosts: [SIGN_IN_HOST] });
  ({ wd } = browser);
  pages = new BridgePages(wd, browser.standIn);
});
after(() => browser?.close());

// The window-control band at a zoom, in CSS pixels: right end, bottom and middle line.
const band = (zoom) => ({ right: 90 / zoom, bottom: 46 / zoom, middle: 26 / zoom });

function measure(id) {
  return wd.execute(`
    const element = document.getElementById(arguments[0]);
    const rect = element.getBoundingClientRect();
    const style = getComputedStyle(element);
    return {
      left: rect.left, top: rect.top, width: rect.width, height: rect.height,
      paddingLeft: style.paddingLeft, paddingTop: style.paddingTop,
      taken: element.hasAttribute('data-tm-tb'),
      fitted: element.hasAttribute('data-tm-titlebar'),
      floated: element.hasAttribute('data-tm-float'),
    };`, id);
}

const near = (actual, expected, what) => assert.ok(Math.abs(actual - expected) < 0.01, `${what}: ${actual}, expected ${expected}`);

describe('title bars', () => {
  for (const zoom of [1, 2]) {
    const { right } = band(zoom);
    test(`at zoom ${zoom} a top bar's content starts at the controls' right end, and only while it would sit under them`, async () => {
      const cases = [
        // [layout, the content's left edge after, padding, taken, fitted]
        ['Lumeq top bar at the window edge', layouts.lumeqHeader, right, `${right}px`, true, true],
        ['the same bar 40px in', layouts.insetHeader, Math.max(40 + 16, right), `${Math.max(16, right - 40)}px`, true, right - 40 > 16],
        ['a centred bar', layouts.centredHeader, 300, '16px', true, false],
      ];
      for (const [name, body, logoLeft, padding, taken, fitted] of cases) {
        await pages.open(document({ body }), { config: mainConfig({ zoom }) });
        const bar = await measure('bar');
        assert.deepEqual([bar.taken, bar.fitted, bar.paddingLeft], [taken, fitted, padding], name);
        near((await measure('logo')).left, logoLeft, `${name}: the logo`);
      }
    });
  }

  test('headers that are no top bars are not taken up; a hidden one is looked at again once it shows', async () => {
    await pages.open(document({ body: layouts.notTopBars }));
    for (const id of ['low', 'narrow', 'right', 'hidden']) {
      assert.deepEqual([(await measure(id)).taken, (await measure(id)).paddingLeft], [false, '16px'], id);
    }
    await wd.execute("document.getElementById('hidden').setAttribute('data-state', 'open')");
    await pages.frames();
    const shown = await measure('hidden');
    assert.deepEqual([shown.taken, shown.fitted, shown.paddingLeft], [true, true, '90px']);
  });

  test('a fitted header pushed below the top loses its padding at the next resize report or sync, and gets it back', async () => {
    await pages.open(document({ body: layouts.lumeqHeader }));
    const steps = [
      ['resized while pushed down', "bar.style.top = '20px'; bar.style.height = '60px';", false],
      ['back at the top, resized', "bar.style.top = '0px'; bar.style.height = '56px';", true],
      ['pushed down, then sync', "bar.style.top = '20px'; window.__tmDesktop.sync({});", false],
      ['back at the top, then sync', "bar.style.top = '0px'; window.__tmDesktop.sync({});", true],
    ];
    for (const [name, script, fitted] of steps) {
      await wd.execute(`const bar = document.getElementById('bar'); ${script}`);
      await pages.frames();
      const bar = await measure('bar');
      assert.deepEqual([bar.fitted, bar.paddingLeft], [fitted, fitted ? '90px' : '16px'], name);
    }
  });

  test('sync to another zoom refits at once, without waiting for a frame', async () => {
    await pages.open(document({ body: layouts.lumeqHeader }));
    const seen = await wd.execute(`
      const logo = () => document.getElementById('logo').getBoundingClientRect().left;
      const at = [logo()];
      window.__tmDesktop.sync({ zoom: 2, fullscreen: false });
      at.push(logo());
      window.__tmDesktop.sync({ zoom: 1.25, fullscreen: false });
      at.push(logo());
      return at;`);
    assert.deepEqual(seen, [90, 45, 72]);
  });
});

describe('a band on each side', () => {
  // The desktop's three common layouts: the controls left, right, or split.
  const sides = [
    ['controls on the left', { lightsRight: 100, lightsLeft: 40 }],
    ['controls on the right', { lightsRight: 0, lightsLeft: 130 }],
    ['menu left, close right', { lightsRight: 40, lightsLeft: 40 }],
  ];
  const rightHeader = `
<header id="bar" style="position: fixed; top: 0; left: 0; right: 0; height: 56px; padding: 0 16px;
    display: flex; align-items: center; background: #eee; box-sizing: border-box">
  <a id="logo" href="/">Logo</a><span style="flex: 1"></span><button id="avatar" style="width: 32px; height: 32px">A</button>
</header>`;
  const sidebar = `
<div data-slot="sidebar-container" style="position: fixed; top: 0; bottom: 0; left: 0; width: 256px">
  <div data-slot="sidebar-header" id="sidebar-header" style="padding: 8px"><a id="workspace" href="/g" style="display: block">Acme</a></div>
</div>`;
  const corners = `
<button id="box" style="position: fixed; left: 16px; top: 16px; width: 32px; height: 32px; padding: 0">&larr;</button>
<button id="far" style="position: fixed; right: 16px; top: 16px; width: 32px; height: 32px; padding: 0">x</button>`;
  const clear = (rect, bands, zoom, width) =>
    rect.top >= 46 / zoom || (rect.left >= bands.lightsRight / zoom && rect.right <= width - bands.lightsLeft / zoom);

  for (const zoom of [0.5, 1, 2]) {
    test(`at zoom ${zoom} nothing a user sees or clicks lies under either band`, async () => {
      for (const [name, bands] of sides) {
        for (const body of [rightHeader, sidebar, corners]) {
          await pages.open(document({ body }), { config: mainConfig({ zoom, ...bands }) });
          const rects = await wd.execute(`return {
            width: window.innerWidth,
            rects: Array.from(document.querySelectorAll('a, button')).map((e) => {
              const r = e.getBoundingClientRect();
              return { id: e.id, left: r.left, right: r.right, top: r.top };
            }),
          }`);
          for (const rect of rects.rects) {
            assert.ok(clear(rect, bands, zoom, rects.width), `${name}: ${rect.id} at ${JSON.stringify(rect)}`);
          }
        }
      }
    });
  }


  const frames = 'await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));';

  test('a sidebar header moves down only under a band, and a new layout from sync refits at once', async () => {
    await pages.open(document({ body: sidebar + rightHeader }), { config: mainConfig({ lightsRight: 0, lightsLeft: 130 }) });
    assert.equal((await measure('sidebar-header')).paddingTop, '8px', 'no band over the sidebar');
    const before = await measure('bar');
    assert.equal(before.paddingLeft, '16px', 'no band at the bar\'s left');
    near((await measure('avatar')).left + 32, (await wd.execute('return innerWidth')) - 130, 'the avatar ends where the right band starts');
    await wd.executeAsync(`window.__tmDesktop.sync({ lightsRight: 100, lightsLeft: 40 }); ${frames}`);
    assert.equal((await measure('sidebar-header')).paddingTop, '46px', 'the left band covers it now');
    near((await measure('logo')).left, 100, 'the logo starts where the left band ends');
  });

  test('a header that slides under a band is fitted when its transition ends', async () => {
    const body = `
<header id="bar" style="position: fixed; top: 0; left: 256px; right: 0; height: 56px; padding: 0 16px;
    display: flex; align-items: center; transition: left 200ms; box-sizing: border-box">
  <button id="trigger" style="width: 28px; height: 28px">=</button><span style="flex: 1"></span>
</header>`;
    await pages.open(document({ body }), { config: mainConfig() });
    const left = await wd.executeAsync(`
      const bar = document.getElementById('bar');
      const ended = new Promise((resolve) => bar.addEventListener('transitionend', resolve, { once: true }));
      bar.style.left = '0px';
      await ended;
      ${frames}
      return document.getElementById('trigger').getBoundingClientRect().left;`);
    near(left, 90, 'the trigger starts where the band ends');
  });
});

describe('sidebars', () => {
  for (const zoom of [1, 2]) {
    const { bottom } = band(zoom);
    test(`at zoom ${zoom} the sidebar's first row starts below the controls' band, in the desktop sidebar and the mobile sheet`, async () => {
      const cases = [
        ['Vorrel sidebar header', layouts.vorrelSidebar, 'sidebar-header', `${bottom}px`],
        ['a sidebar header outside the container keeps its padding', layouts.vorrelSidebar, 'plain-sidebar-header', '8px'],
        ['mobile sheet header', layouts.mobileSheet, 'sheet-header', `${bottom}px`],
      ];
      for (const [name, body, id, padding] of cases) {
        await pages.open(document({ body }), { config: mainConfig({ zoom }) });
        assert.equal((await measure(id)).paddingTop, padding, name);
      }
      // The first row's top, as the person sees it.
      await pages.open(document({ body: layouts.vorrelSidebar }), { config: mainConfig({ zoom }) });
      near((await measure('workspace')).top, bottom, 'the workspace switcher');
      assert.equal((await measure('page-header')).taken, false, 'the page header right of the sidebar is no top bar');
    });
  }
});

describe('floating controls', () => {
  for (const zoom of [1, 2]) {
    const { right, middle } = band(zoom);
    test(`at zoom ${zoom} a small pinned control moves beside the controls, centred on their line and never above 2px`, async () => {
      // [layout, floated, left after, top after]
      const cases = [
        ['back arrow 32 x 32 at 16,16', layouts.backArrow, true, right, Math.max(middle - 16, 2)],
        ['box 60 high at 10,10', layouts.tallBox, true, right, 10],
        ['box 250 wide', layouts.wideBox, false, 10, 10],
        ['box right of the controls', layouts.boxRightOfControls, false, 95, 8],
        ['control in the page flow', layouts.staticControl, false, 12, 12],
        ['control three levels under the box', layouts.controlThreeDown, true, right, Math.max(middle - 15, 2)],
        ['control four levels under the box', layouts.controlFourDown, false, 10, 10],
      ];
      for (const [name, body, floated, left, top] of cases) {
        await pages.open(document({ body }), { config: mainConfig({ zoom }) });
        const box = await measure('box');
        assert.equal(box.floated, floated, name);
        near(box.left, left, `${name}: left`);
        near(box.top, top, `${name}: top`);
      }
    });
  }

  test('the shift adds to the page\'s own transform, and only sync places a floated box anew', async () => {
    const body = layouts.backArrow.replace('padding: 0', 'padding: 0; transform: translateX(4px)');
    await pages.open(document({ body }));
    near((await measure('box')).left, 90, 'placed where the page put it, transform included');
    await wd.execute("document.getElementById('box').style.transform = 'none';");
    await pages.frames();
    near((await measure('box')).left, 86, 'the page moved it: scans leave a floated box be');
    await wd.execute('window.__tmDesktop.sync({});');
    near((await measure('box')).left, 90, 'sync placed it again');
  });
});

describe('pages that change', () => {
  // Changes as a client-side render makes them: nodes added under the body, a watched
  // attribute changed; never a resize or a history step, after which the bridge looks at
  // everything anyway.
  test('a top bar and a pinned control the page adds later are adapted at the next frame', async () => {
    await pages.open(document({ body: '<main id="main"></main>' }));
    await wd.execute(`document.getElementById('main').insertAdjacentHTML('beforeend', '<section>' + arguments[0] + '</section>');`,
      layouts.lumeqHeader);
    await pages.frames();
    assert.deepEqual([(await measure('bar')).fitted, (await measure('logo')).left], [true, 90], 'the top bar');
    await wd.execute("document.getElementById('main').insertAdjacentHTML('beforeend', arguments[0]);", layouts.backArrow);
    await pages.frames();
    const arrow = await measure('box');
    assert.deepEqual([arrow.floated, arrow.left, arrow.top], [true, 90, 10], 'the back arrow');
  });

  test('what a change brings is adapted in the first frame drawn after it', async () => {
    // The change runs in a task of the page; once the bridge has seen it, the page asks for the
    // next frame and measures in its callback, which runs before that frame is drawn.
    // [what changes, in the page, the element, its left edge drawn]
    const cases = [
      ['a top bar added', "main.insertAdjacentHTML('beforeend', arguments[0].lumeqHeader)", 'logo', 90],
      ['a back arrow added', "main.insertAdjacentHTML('beforeend', arguments[0].backArrow)", 'box', 90],
      ['a hidden top bar shown', "main.insertAdjacentHTML('beforeend', arguments[0].notTopBars); await Promise.resolve(); " +
        "await new Promise((r) => setTimeout(r, 50)); " +
        "document.getElementById('hidden').setAttribute('data-state', 'open')", 'l4', 90],
      ['a route change with a top bar', "main.insertAdjacentHTML('beforeend', '<style>#bar[hidden] { display: none !important; }</style>' + " +
        "arguments[0].lumeqHeader.replace('<header id=\"bar\"', '<header id=\"bar\" hidden')); " +
        "await new Promise((r) => setTimeout(r, 50)); document.getElementById('bar').hidden = false; history.pushState(null, '', '/schedules')", 'logo', 90],
    ];
    for (const [name, change, id, left] of cases) {
      await pages.open(document({ body: '<main id="main"></main>' }));
      const drawn = await wd.executeAsync(`
        const main = document.getElementById('main');
        ${change};
        await Promise.resolve();
        await new Promise((r) => requestAnimationFrame(r));
        return document.getElementById(arguments[1]).getBoundingClientRect().left;`, { ...layouts }, id);
      near(drawn, left, name);
    }
    // The first load: the page's own listener runs after the bridge's start.
    const firstFrame = "<script>addEventListener('DOMContentLoaded', () => requestAnimationFrame(() => { " +
      "window.__drawn = document.getElementById('logo').getBoundingClientRect().left; }));</script>";
    await pages.open(document({ body: layouts.lumeqHeader + firstFrame }));
    near(await wd.execute('return window.__drawn'), 90, 'a page with a top bar, in its first frame');
  });

  test('a pinned box that comes to fit under the same topmost element is floated within a second, though the page then stays quiet', async () => {
    await pages.open(document({ body: layouts.wideBox + '<div id="status" data-state="a"></div>' }));
    const seen = await wd.executeAsync(`
      const frame = () => new Promise((r) => requestAnimationFrame(r));
      // A full look at the corner now, then the change well within the second after it.
      window.__tmDesktop.sync({});
      await frame();
      await frame();
      document.getElementById('box').style.width = '150px';
      document.getElementById('status').dataset.state = 'b';
      await new Promise((r) => setTimeout(r, 1300));
      await frame();
      await frame();
      const box = document.getElementById('box');
      return [box.hasAttribute('data-tm-float'), box.getBoundingClientRect().left];`);
    assert.deepEqual(seen, [true, 90]);
  });

  test('a pinned box that comes to fit under the same topmost element is floated within a second', async () => {
    await pages.open(document({ body: layouts.wideBox + '<div id="status" data-state="a"></div>' }));
    const change = "const s = document.getElementById('status'); s.dataset.state = s.dataset.state === 'a' ? 'b' : 'a';";
    await wd.execute(`document.getElementById('box').style.width = '150px'; ${change}`);
    await pages.frames();
    // At once or not, but within a second of the last full look at the corner.
    await wd.executeAsync(`await new Promise((resolve) => setTimeout(resolve, 1100)); ${change}`);
    await pages.frames();
    const box = await measure('box');
    assert.deepEqual([box.floated, box.left], [true, 90]);
  });
});

describe('a hidden document', () => {
  // The document's visibility as its window would give it, switched by the test, and what the
  // engine does with it: no animation frames while hidden, those asked for run once it shows.
  // The frames asked for are counted.
  const VISIBILITY = `window.__visibility = 'visible';
    Object.defineProperty(Document.prototype, 'visibilityState', { get: () => window.__visibility, configurable: true });
    Object.defineProperty(Document.prototype, 'hidden', { get: () => window.__visibility === 'hidden', configurable: true });
    window.__frames = 0; const raf = window.requestAnimationFrame; const held = [];
    window.requestAnimationFrame = function (callback) {
      window.__frames++;
      if (window.__visibility !== 'hidden') return raf.call(window, callback);
      held.push(callback);
      return 0;
    };
    window.__setVisibility = (state) => {
      window.__visibility = state;
      if (state !== 'hidden') for (const callback of held.splice(0)) raf.call(window, callback);
      document.dispatchEvent(new Event('visibilitychange'));
    };`;
  const setVisibility = (state) => wd.execute('window.__setVisibility(arguments[0]);', state);

  test('while hidden the bridge asks for no frames and holds no headers; shown again, what the page added meanwhile is adapted at the next frame', async () => {
    await pages.open(document({ body: '<main id="main"></main>' }), { before: [VISIBILITY], internals: ['candidates: () => headerCandidates'] });
    await setVisibility('hidden');
    const hidden = await wd.executeAsync(`
      const main = document.getElementById('main');
      const from = window.__frames;
      for (let i = 0; i < 50; i++) {
        main.insertAdjacentHTML('beforeend', '<section><header>bar ' + i + '</header></section>');
        // Each change a batch of its own for the bridge's observer, as a page's renders are.
        await Promise.resolve();
        main.firstElementChild.remove();
        await Promise.resolve();
      }
      main.insertAdjacentHTML('beforeend', arguments[0] + arguments[1]);
      await new Promise((r) => setTimeout(r, 200));
      const kept = window.__tmInternals.candidates();
      return { frames: window.__frames - from, kept: kept === null ? 0 : kept.size };`, layouts.lumeqHeader, layouts.backArrow);
    assert.deepEqual(hidden, { frames: 0, kept: 0 }, 'animation frames asked for and headers held while hidden');
    assert.deepEqual([(await measure('bar')).taken, (await measure('box')).floated], [false, false], 'nothing adapted while hidden');
    await setVisibility('visible');
    await pages.frames();
    assert.deepEqual([(await measure('bar')).fitted, (await measure('logo')).left], [true, 90], 'the top bar once shown');
    assert.deepEqual([(await measure('box')).floated, (await measure('box')).left], [true, 90], 'the back arrow once shown');
  });
});

describe('full screen and secondary windows', () => {
  const everything = layouts.lumeqHeader + layouts.backArrow.replace('id="box"', 'id="arrow"') + layouts.mobileSheet;
  const look = async () => ({
    padding: (await measure('bar')).paddingLeft,
    arrow: [(await measure('arrow')).left, (await measure('arrow')).top],
    sheet: (await measure('sheet-header')).paddingTop,
  });
  const adapted = { padding: '90px', arrow: [90, 10], sheet: '46px' };
  const untouched = { padding: '16px', arrow: [16, 16], sheet: '8px' };

  test('in full screen nothing is adapted, and leaving it adapts again at once', async () => {
    await pages.open(document({ body: everything }));
    assert.deepEqual(await look(), adapted);
    await wd.execute('window.__tmDesktop.sync({ zoom: 1, fullscreen: true })');
    assert.deepEqual(await look(), untouched, 'in full screen');
    await wd.execute('window.__tmDesktop.sync({ zoom: 1, fullscreen: false })');
    assert.deepEqual(await look(), adapted, 'out of full screen, before any frame');
  });

  test('headers a page adds and takes away in full screen are not kept, and one added then is adapted on leaving it', async () => {
    await pages.open(document({ body: '<main id="main"></main>' }), { internals: ['candidates: () => headerCandidates'] });
    await wd.execute('window.__tmDesktop.sync({ zoom: 1, fullscreen: true })');
    const detached = await wd.executeAsync(`
      const main = document.getElementById('main');
      for (let i = 0; i < 50; i++) {
        main.insertAdjacentHTML('beforeend', '<section><header>bar ' + i + '</header></section>');
        // Each change a batch of its own for the bridge's observer, as a page's renders are.
        await Promise.resolve();
        main.firstElementChild.remove();
        await Promise.resolve();
      }
      await new Promise((r) => requestAnimationFrame(r));
      const kept = window.__tmInternals.candidates();
      return kept === null ? 0 : [...kept].filter((header) => !header.isConnected).length;`);
    assert.equal(detached, 0, 'headers no longer in the document still held');
    await wd.execute("document.getElementById('main').insertAdjacentHTML('beforeend', arguments[0]);", layouts.lumeqHeader);
    await pages.frames();
    await wd.execute('window.__tmDesktop.sync({ zoom: 1, fullscreen: false })');
    await pages.frames();
    assert.deepEqual([(await measure('bar')).fitted, (await measure('logo')).left], [true, 90]);
  });

  test('a secondary window is left as the page lays it out', async () => {
    await pages.open(document({ body: everything }), { config: secondaryConfig() });
    assert.deepEqual(await look(), untouched);
    assert.equal((await measure('bar')).taken, false);
  });
});

describe('root repair and the stylesheet', () => {
  const decoration = () => wd.execute(`
    const root = document.documentElement;
    return [root.getAttribute('data-tm-desktop'), root.getAttribute('data-tm-overlay'),
      root.style.getPropertyValue('--tm-tl-right'), root.style.getPropertyValue('--tm-tl-bottom'),
      document.adoptedStyleSheets.length, document.querySelectorAll('#tm-desktop-css').length];`);

  test('wiped attributes, dropped sheets and a new root element get the decoration and the sheet back', async () => {
    const cases = [
      // [what the page does, whether the repair waits for a queued scan]
      ['wipes the root\'s attributes', "for (const name of root.getAttributeNames()) root.removeAttribute(name);", false],
      ['drops the adopted sheets', "document.adoptedStyleSheets = []; document.body.appendChild(document.createElement('i'));", true],
      ['puts a new root in place', "const fresh = root.cloneNode(true); for (const name of fresh.getAttributeNames()) fresh.removeAttribute(name); document.replaceChild(fresh, root); history.pushState(null, '', location.href);", true],
      ['then wipes the new root', "root.removeAttribute('data-tm-overlay'); root.removeAttribute('style');", false],
    ];
    await pages.open(document({ body: layouts.mobileSheet }));
    const whole = ['linux', '', '90.00px', '46.00px', 1, 0];
    assert.deepEqual(await decoration(), whole, 'at start');
    for (const [name, script, waits] of cases) {
      await wd.execute(`const root = document.documentElement; ${script}`);
      if (waits) await pages.frames();
      else await wd.executeAsync('await Promise.resolve();');
      assert.deepEqual(await decoration(), whole, name);
      assert.equal((await measure('sheet-header')).paddingTop, '46px', `${name}: the sheet's rule applies`);
    }
  });

  test('without constructable sheets one style element carries the rules, however often the root is repaired', async () => {
    const noSheets = 'window.CSSStyleSheet = function () { throw new TypeError("no constructable sheets"); };';
    await pages.open(document({ body: layouts.mobileSheet }), { before: [noSheets] });
    for (let i = 0; i < 3; i++) {
      await wd.execute("document.documentElement.removeAttribute('data-tm-overlay'); document.body.appendChild(document.createElement('i'));");
      await pages.frames();
    }
    assert.deepEqual(await decoration(), ['linux', '', '90.00px', '46.00px', 0, 1]);
    assert.equal(await wd.execute("return document.getElementById('tm-desktop-css').parentNode === document.head"), true);
    assert.equal((await measure('sheet-header')).paddingTop, '46px');
  });

  test('the bridge\'s own markers do not wake the body observer: a quiet page gets no further scans', async () => {
    await pages.open(document({ body: layouts.lumeqHeader + layouts.backArrow }), {
      before: [`window.__frames = 0; const raf = window.requestAnimationFrame;
        window.requestAnimationFrame = function (callback) { window.__frames++; return raf.call(window, callback); };`],
    });
    const queued = await wd.execute('return window.__frames');
    await pages.frames(5);
    // The five frames this test asked for itself, and none more.
    assert.equal(await wd.execute('return window.__frames'), queued + 5);
  });
});

describe('window dragging', () => {
  // Presses and releases as the engine makes them, dispatched on an element of the page.
  const press = (id, { type = 'mousedown', detail = 1, button = 0, y = 50, x = 30 } = {}) => wd.execute(`
    const [id, type, detail, button, x, y] = arguments;
    const target = document.getElementById(id) ||
      document.getElementById('shadow-host').shadowRoot.getElementById(id);
    const event = new MouseEvent(type, { bubbles: true, cancelable: true, composed: true, detail, button, clientX: x, clientY: y });
    target.dispatchEvent(event);
    return event.defaultPrevented;`, id, type, detail, button, x, y);

  // The window's commands among the page's (the main window also remembers its location).
  const WINDOW_COMMANDS = ['window_start_drag', 'desktop_titlebar_double_click'];
  const windowCalls = async () => (await pages.takeCalls()).filter(([cmd]) => WINDOW_COMMANDS.includes(cmd));
  const click = async (id, options) => {
    const prevented = await press(id, options);
    await press(id, { ...options, type: 'mouseup' });
    return { prevented, calls: (await windowCalls()).map(([cmd]) => cmd) };
  };
  const DRAG = { prevented: true, calls: ['window_start_drag'] };
  const NONE = { prevented: false, calls: [] };

  test('a press on anything clickable stays with the page; empty title-bar space moves the window', async () => {
    await pages.open(document({ body: layouts.pressPage }));
    await pages.takeCalls();
    for (const [id, , drags] of layouts.pressTargets) {
      assert.deepEqual(await click(id), drags ? DRAG : NONE, id);
    }
  });

  for (const zoom of [1, 2]) {
    const strip = 46 / zoom - 6;
    test(`at zoom ${zoom} title zones drag at any height, and the strip under the controls down to ${strip}px`, async () => {
      await pages.open(document({ body: layouts.pressPage }), { config: mainConfig({ zoom }) });
      await pages.takeCalls();
      const cases = [
        ['the header\'s empty space, low in it', 'bar', { y: 95 }, DRAG],
        ['a sidebar header at the top', 'sidebar-header', { y: 60 }, DRAG],
        ['a sidebar header further down', 'low-sidebar-header', { y: 125 }, NONE],
        ['a header 20px down', 'in-low-bar', { y: 30 + strip }, NONE],
        ['a header 130px high', 'in-tall-bar', { y: 30 + strip }, NONE],
        ['plain page, on the strip\'s last line', 'plain', { y: strip }, DRAG],
        ['plain page, just below the strip', 'plain', { y: strip + 1 }, NONE],
        ['a header 20px down, on the strip', 'in-low-bar', { y: strip }, DRAG],
        ['inside a shadow tree, on the strip', 'in-shadow', { y: strip }, DRAG],
        ['inside a shadow tree, below it', 'in-shadow', { y: strip + 1 }, NONE],
        ['a button inside a shadow tree', 'shadow-button', { y: 5 }, NONE],
        ['the secondary button', 'bar', { button: 2 }, NONE],
        ['the middle button', 'bar', { button: 1 }, NONE],
      ];
      for (const [name, id, options, expected] of cases) {
        assert.deepEqual(await click(id, options), expected, name);
      }
    });
  }

  test('a double click moves on the first press and acts like a title bar on the second release, at the same point only', async () => {
    await pages.open(document({ body: layouts.pressPage }));
    await pages.takeCalls();
    const sequence = async (events) => {
      const prevented = [];
      for (const [type, detail, x] of events) prevented.push(await press('bar', { type, detail, x }));
      return { prevented, calls: await windowCalls() };
    };
    const cases = [
      ['double click', [['mousedown', 1, 30], ['mouseup', 1, 30], ['mousedown', 2, 30], ['mouseup', 2, 30]],
        { prevented: [true, false, true, false], calls: [['window_start_drag', {}], ['desktop_titlebar_double_click', {}]] }],
      ['second release elsewhere', [['mousedown', 1, 30], ['mouseup', 1, 30], ['mousedown', 2, 30], ['mouseup', 2, 31]],
        { prevented: [true, false, true, false], calls: [['window_start_drag', {}]] }],
      ['triple click', [['mousedown', 1, 30], ['mouseup', 1, 30], ['mousedown', 2, 30], ['mouseup', 2, 30], ['mousedown', 3, 30], ['mouseup', 3, 30]],
        { prevented: [true, false, true, false, false, false], calls: [['window_start_drag', {}], ['desktop_titlebar_double_click', {}]] }],
      ['a release without its press', [['mouseup', 2, 30]], { prevented: [false], calls: [] }],
    ];
    for (const [name, events, expected] of cases) assert.deepEqual(await sequence(events), expected, name);
  });

  test('in full screen and in a secondary window presses are never taken over', async () => {
    await pages.open(document({ body: layouts.pressPage }));
    await wd.execute('window.__tmDesktop.sync({ zoom: 1, fullscreen: true })');
    await pages.takeCalls();
    assert.deepEqual(await click('bar'), NONE, 'full screen');
    await pages.open(document({ body: layouts.pressPage }), { config: secondaryConfig() });
    await pages.takeCalls();
    assert.deepEqual(await click('bar'), NONE, 'secondary window');
  });

  test('presses are taken over only on pages the shell takes a drag from, and the double click only where it takes that too', async () => {
    const doubleClick = [['mousedown', 1], ['mouseup', 1], ['mousedown', 2], ['mouseup', 2]];
    // [page, where it is opened, the presses prevented, the window's commands sent]
    const cases = [
      ['a page of the service', {}, [true, false, true, false], ['window_start_drag', 'desktop_titlebar_double_click']],
      ['the launch page', { host: domain, path: '/index.html', launchPage: true }, [true, false, true, false], ['window_start_drag', 'desktop_titlebar_double_click']],
      ['a sign-in page', { host: SIGN_IN_HOST }, [true, false, false, false], ['window_start_drag']],
      ['a page off the service', { host: null }, [false, false, false, false], []],
    ];
    for (const [name, where, prevented, calls] of cases) {
      await pages.open(document({ body: layouts.pressPage }), where);
      await pages.takeCalls();
      const seen = [];
      for (const [type, detail] of doubleClick) seen.push(await press('bar', { type, detail }));
      assert.deepEqual({ prevented: seen, calls: (await windowCalls()).map(([cmd]) => cmd) }, { prevented, calls }, name);
    }
  });

  test('a refused drag is still no press for the page', async () => {
    await pages.open(document({ body: layouts.pressPage }));
    await wd.execute('window.__ipcRefuses = true; window.__rejections = 0; window.addEventListener("unhandledrejection", () => window.__rejections++);');
    assert.equal((await click('bar')).prevented, true);
    await pages.frames();
    assert.equal(await wd.execute('return window.__rejections'), 0);
  });
});
