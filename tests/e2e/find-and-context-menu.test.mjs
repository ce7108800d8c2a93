// Find in page and the page's context menu on the real shell: the find bar's count on a page
// with a known number of matches, stepping on and back, Escape; a page's own Ctrl+F winning;
// a misspelt word's suggestions, in the desktop's two languages; the context menu's items on
// text, a link inside, a foreign link and an image, and "Open in Browser" reaching the desktop's
// browser; a pop-up window's own find bar at zoom 1.25 in full screen.
//
// The main window starts on the service's command page, which builds the test's content. What
// the find bar shows and which items the context menu holds are read from the test build's log
// lines ("find bar <window>: ...", "context menu: ..."): neither is part of the page.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { TestWorld } from '../support/world.mjs';
import { COMMANDS_PATH, TITLES } from '../support/pages.mjs';
import { buildSettings } from '../support/build-settings.mjs';
import { viewableIds } from '../support/popover-menus.mjs';
import { sleep, waitFor } from '../support/wait.mjs';

const settings = buildSettings();
const DOMAIN = settings.serviceDomain;
const FOREIGN = 'elsewhere.example';
const HOME = `https://${DOMAIN}${COMMANDS_PATH}`;
const SETTLE_MS = 1500;

async function pageWorld(t, { env = {} } = {}) {
  const world = await TestWorld.create(t, { hosts: [FOREIGN] });
  const handlers = await world.installUrlHandlers();
  const { shell, win, page: home } = await world.startOnCommands(DOMAIN, { env });
  return { world, handlers, shell, win, home };
}

async function logLines(shell, prefix) {
  const log = await readFile(shell.logFile, 'utf8');
  return log.split('\n').filter((l) => l.startsWith(prefix)).map((l) => l.slice(prefix.length));
}

async function key(world, win, ...keys) {
  await world.x.exec('xdotool', ['windowactivate', '--sync', String(win.id)]);
  await world.x.exec('xdotool', ['key', '--clearmodifiers', ...keys]);
}

// The find bar's latest count once it is `expected`.
async function countIs(shell, expected) {
  return waitFor(async () => {
    const counts = await logLines(shell, 'find bar main: count ');
    return counts.at(-1) === JSON.stringify(expected) ? expected : null;
  }, { timeout: 10000, what: `the find bar to count ${expected}`, last: async () => (await logLines(shell, 'find bar main: count ')).at(-1) });
}

// Which of the page's matches is selected (the engine selects the match it is on).
async function selectedMatch(home) {
  const { value } = await home.run('const s = getSelection(); return s.rangeCount ? s.anchorNode.parentElement.id : "";');
  return value;
}

// The box of an element of the page, as getBoundingClientRect gives it.
async function box(home, selector) {
  const { value } = await home.run(`const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };`);
  return value;
}

// A right click in a box of the main window's page (which starts at the window's corner), at
// `dx` of its width and `dy` pixels down (its middle without), and the context menu the shell
// showed for it: { items, at } with the screen point of the click.
async function contextMenuAt(world, shell, win, where, { dx = 0.5, dy } = {}) {
  const before = (await logLines(shell, 'context menu:')).length;
  const { x, y } = await world.x.info(win.id);
  const at = { x: x + Math.round(where.left + where.width * dx), y: y + Math.round(where.top + (dy ?? where.height / 2)) };
  await world.x.exec('xdotool', ['windowactivate', '--sync', String(win.id)]);
  await world.x.exec('xdotool', ['mousemove', '--sync', String(at.x), String(at.y), 'click', '3']);
  const items = await waitFor(async () => (await logLines(shell, 'context menu:'))[before], { timeout: 10000, what: 'a context menu' });
  return { items: items.trim().split(' '), at };
}

// A click on the first item of the context menu opened at `at`: the menu opens below and right
// of the pointer, its first row about 20 pixels down. What the item does shows whether the
// click met it.
async function chooseFirstItem(world, at) {
  await sleep(500);
  await world.x.exec('xdotool', ['mousemove', '--sync', String(at.x + 60), String(at.y + 20), 'click', '1']);
}

const MATCHES = 12;

test('the find bar counts the matches, steps on and back round the ends, and Escape gives the page back', { timeout: 120000 }, async (t) => {
  const { world, shell, win, home } = await pageWorld(t);
  // Twelve matches in any case, one a paragraph, and words that only look alike.
  await home.run(`document.body.innerHTML = Array.from({ length: ${MATCHES} }, (_, i) =>
      '<p id="m' + (i + 1) + '">' + (i % 2 ? 'Rota' : 'rota') + '</p>').join('') + '<p>rotor, rot a</p>';`);
  await key(world, win, 'ctrl+f');
  await waitFor(async () => (await logLines(shell, 'find bar main: ')).includes('shown'), { what: 'the find bar to show' });
  await world.x.exec('xdotool', ['type', '--delay', '40', 'rota']);
  await countIs(shell, `1 of ${MATCHES}`);
  assert.equal(await selectedMatch(home), 'm1');

  await key(world, win, 'Return');
  await countIs(shell, `2 of ${MATCHES}`);
  await key(world, win, 'Return');
  await countIs(shell, `3 of ${MATCHES}`);
  assert.equal(await selectedMatch(home), 'm3');
  await key(world, win, 'shift+Return');
  await countIs(shell, `2 of ${MATCHES}`);
  assert.equal(await selectedMatch(home), 'm2');
  // Back past the first match to the last, and on from the last to the first.
  await key(world, win, 'shift+Return');
  await key(world, win, 'shift+Return');
  await countIs(shell, `${MATCHES} of ${MATCHES}`);
  assert.equal(await selectedMatch(home), `m${MATCHES}`);
  await key(world, win, 'ctrl+g');
  await countIs(shell, `1 of ${MATCHES}`);
  assert.equal(await selectedMatch(home), 'm1');

  await key(world, win, 'BackSpace', 'BackSpace', 'x', 'x');
  await countIs(shell, 'No results');

  const { value: focusedBefore } = await home.run('return document.hasFocus();');
  assert.equal(focusedBefore, false, 'the bar has the keyboard while it shows');
  await key(world, win, 'Escape');
  await waitFor(async () => (await logLines(shell, 'find bar main: ')).includes('closed'), { what: 'the find bar to close' });
  await waitFor(async () => (await home.run('return document.hasFocus();')).value, { what: 'the page to have the keyboard again' });
});

test("a page's own Ctrl+F keeps the key; a page that leaves it gets the find bar", { timeout: 120000 }, async (t) => {
  const { world, shell, win, home } = await pageWorld(t);
  await home.run(`window.finds = 0;
    addEventListener('keydown', (e) => { if (e.ctrlKey && e.key === 'f') { e.preventDefault(); window.finds++; } });`);
  await key(world, win, 'ctrl+f');
  await waitFor(async () => (await home.run('return window.finds;')).value === 1, { what: "the page's own search" });
  await sleep(SETTLE_MS);
  assert.deepEqual(await logLines(shell, 'find bar main: '), [], 'no find bar');
  assert.equal((await home.run('return document.hasFocus();')).value, true);

  // The page stops handling the key: the shell's find takes it.
  await home.run(`addEventListener('keydown', (e) => e.stopImmediatePropagation(), { capture: true });`);
  await key(world, win, 'ctrl+f');
  await waitFor(async () => (await logLines(shell, 'find bar main: ')).includes('shown'), { what: 'the find bar to show' });
  assert.equal((await home.run('return window.finds;')).value, 1);
});

test('a misspelt word in a text field offers suggestions, and choosing one mends it', { timeout: 120000 }, async (t) => {
  const { world, shell, win, home } = await pageWorld(t);
  await home.run(`document.body.innerHTML = '<textarea id="note" style="position:fixed;left:200px;top:200px;width:400px;height:80px;font-size:24px"></textarea>';
    document.getElementById('note').focus();`);
  await world.x.exec('xdotool', ['windowactivate', '--sync', String(win.id)]);
  await world.x.exec('xdotool', ['type', '--delay', '40', 'schedulle ']);
  await waitFor(async () => (await home.run('return document.getElementById("note").value;')).value === 'schedulle ', { what: 'the typed note' });
  // The word's first half, on the field's first line.
  const { items, at } = await contextMenuAt(world, shell, win, await box(home, '#note'), { dx: 0.08, dy: 18 });
  assert.ok(items[0] === 'spelling-guess', `suggestions first: ${items.join(' ')}`);
  for (const item of ['ignore-spelling', 'learn-spelling', 'cut', 'copy', 'paste']) {
    assert.ok(items.includes(item), `${item} in ${items.join(' ')}`);
  }
  await chooseFirstItem(world, at);
  await waitFor(async () => (await home.run('return document.getElementById("note").value;')).value === 'schedule ', {
    what: 'the first suggestion to replace the word',
    last: async () => (await home.run('return document.getElementById("note").value;')).value
  });
});

test('a desktop in German and English checks fields in both: a German misspelling gets German suggestions, an English word is no misspelling', { timeout: 120000 }, async (t) => {
  const { world, shell, win, home } = await pageWorld(t, { env: { LANGUAGE: 'de:en', LANG: 'de_DE.UTF-8' } });
  await home.run(`document.body.innerHTML = '<textarea id="note" style="position:fixed;left:200px;top:200px;width:600px;height:100px;font-size:24px;line-height:40px"></textarea>';
    document.getElementById('note').focus();`);
  await world.x.exec('xdotool', ['windowactivate', '--sync', String(win.id)]);
  // One word a line, 40 pixels each.
  await world.x.exec('xdotool', ['type', '--delay', '40', 'schedule']);
  await world.x.exec('xdotool', ['key', 'Return']);
  await world.x.exec('xdotool', ['type', '--delay', '40', 'Dienstplann ']);
  const note = async () => (await home.run('return document.getElementById("note").value;')).value;
  await waitFor(async () => (await note()) === 'schedule\nDienstplann ', { what: 'the typed note', last: note });
  const field = await box(home, '#note');
  const before = await viewableIds(world);
  const english = await contextMenuAt(world, shell, win, field, { dx: 30 / field.width, dy: 20 });
  assert.ok(!english.items.includes('spelling-guess'), `"schedule" is English: ${english.items.join(' ')}`);
  await key(world, win, 'Escape');
  // With GTK 4.18 and WebKitGTK 2.54 the press right after the engine's menu closed often never
  // reaches the page (no contextmenu event at all): once the menu has gone, the user clicks into
  // the word's line, as one does before asking about a word, and the right click then arrives.
  await waitFor(async () => [...(await viewableIds(world))].every((id) => before.has(id)), { what: 'the first context menu to close' });
  const { x, y } = await world.x.info(win.id);
  await world.x.exec('xdotool', ['mousemove', '--sync', String(x + Math.round(field.left + 70)), String(y + Math.round(field.top + 60)), 'click', '1']);
  const german = await contextMenuAt(world, shell, win, field, { dx: 30 / field.width, dy: 60 });
  assert.equal(german.items[0], 'spelling-guess', `suggestions for "Dienstplann": ${german.items.join(' ')}`);
  await chooseFirstItem(world, german.at);
  await waitFor(async () => (await note()) === 'schedule\nDienstplan ', { what: 'the German suggestion to replace the word', last: note });
});

test('the context menu on text, a link inside, a foreign link and an image keeps an app\'s items, and Open in Browser reaches the browser', { timeout: 150000 }, async (t) => {
  const { world, handlers, shell, win, home } = await pageWorld(t);
  const foreign = `https://${FOREIGN}/guide?a=1`;
  const inside = `https://${DOMAIN}/schedules`;
  // A 2x2 PNG drawn large.
  const png = 'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEklEQVR4nGP4z8DAwMDAwMDAAAAGBAEAc0YlJgAAAABJRU5ErkJggg==';
  await home.run(`document.body.innerHTML =
      '<p id="text" style="position:fixed;left:200px;top:120px;font-size:24px">Morning shift</p>' +
      '<a id="inside" href="${inside}" style="position:fixed;left:200px;top:200px;font-size:24px">Schedules</a>' +
      '<a id="foreign" href="${foreign}" style="position:fixed;left:200px;top:280px;font-size:24px">Guide</a>' +
      '<img id="image" src="data:image/png;base64,${png}" style="position:fixed;left:200px;top:360px;width:120px;height:120px">';
    const range = document.createRange(); range.selectNodeContents(document.getElementById('text'));
    getSelection().removeAllRanges(); getSelection().addRange(range);`);

  const never = ['open-link', 'open-link-in-new-window', 'download-link', 'open-image-in-new-window', 'download-image', 'open-frame-in-new-window', 'back', 'forward', 'reload', 'stop'];
  const check = (items, expected, where) => {
    for (const item of expected) assert.ok(items.includes(item), `${where}: ${item} in ${items.join(' ')}`);
    for (const item of never) assert.ok(!items.includes(item), `${where}: no ${item} in ${items.join(' ')}`);
    assert.notEqual(items[0], 'separator', `${where}: ${items.join(' ')}`);
    assert.notEqual(items.at(-1), 'separator', `${where}: ${items.join(' ')}`);
  };

  check((await contextMenuAt(world, shell, win, await box(home, '#text'))).items, ['copy'], 'selected text');
  await key(world, win, 'Escape');
  const { items: insideItems } = await contextMenuAt(world, shell, win, await box(home, '#inside'));
  check(insideItems, ['copy-link'], 'a link inside');
  assert.ok(!insideItems.includes('open-in-browser'), insideItems.join(' '));
  await key(world, win, 'Escape');
  check((await contextMenuAt(world, shell, win, await box(home, '#image'))).items, ['copy-image'], 'an image');
  await key(world, win, 'Escape');

  const { items: foreignItems, at } = await contextMenuAt(world, shell, win, await box(home, '#foreign'));
  check(foreignItems, ['open-in-browser', 'copy-link'], 'a foreign link');
  assert.equal(foreignItems[0], 'open-in-browser');
  const windows = (await world.x.appWindows(shell.wmClass)).length;
  await chooseFirstItem(world, at);
  await waitFor(async () => (await handlers.opened()).length > 0, { what: 'the browser to be asked', last: () => handlers.opened() });
  assert.deepEqual(await handlers.opened(), [{ handler: 'browser', url: foreign }]);
  await sleep(SETTLE_MS);
  assert.equal((await world.x.appWindows(shell.wmClass)).length, windows, 'no shell window for it');
  assert.equal((await home.run('return location.href;')).value, HOME, 'the page stayed');
});

test('a pop-up window has its own find bar, at the foot of its page at zoom 1.25 and in full screen', { timeout: 150000 }, async (t) => {
  const { world, shell, win, home } = await pageWorld(t);
  const second = `${HOME}?second`;
  await world.clickToRun(win.id, home, `window.open(${JSON.stringify(second)});`);
  const popup = await waitFor(async () => (await world.x.appWindows(shell.wmClass)).find((w) => w.id !== win.id && w.viewable), {
    what: 'the pop-up window'
  });
  const page = await world.standIn.waitForDriver((u) => u.href === second, { what: "the pop-up's command page" });
  await world.waitForTitle(popup.id, TITLES.commands);
  await page.run(`document.body.innerHTML = '<p>rota</p><p>Rota</p><p>ROTA</p>';`);

  await key(world, popup, 'ctrl+equal');
  await key(world, popup, 'ctrl+equal');
  await world.x.exec('wmctrl', ['-i', '-r', `0x${popup.id.toString(16)}`, '-b', 'add,fullscreen']);
  await waitFor(async () => (await world.x.wmState(popup.id)).includes('_NET_WM_STATE_FULLSCREEN'), { what: 'full screen' });
  const screen = await world.x.info('root');
  // At zoom 1.25 the page's own size is the screen's over 1.25 (within the window's frame).
  const full = await waitFor(async () => {
    const { value } = await page.run('return { width: innerWidth, height: innerHeight };');
    const fills = (side, of) => Math.abs(side * 1.25 - of) < 16;
    return fills(value.width, screen.width) && fills(value.height, screen.height) ? value : null;
  }, { what: 'the page to fill the screen at zoom 1.25', last: async () => (await page.run('return [innerWidth, innerHeight];')).value });

  await key(world, popup, 'ctrl+f');
  await waitFor(async () => (await logLines(shell, 'find bar page-1: ')).includes('shown'), {
    what: "the pop-up's find bar to show", last: () => logLines(shell, 'find bar ')
  });
  await world.x.exec('xdotool', ['type', '--delay', '40', 'rota']);
  await waitFor(async () => (await logLines(shell, 'find bar page-1: count ')).at(-1) === '"1 of 3"' || null, {
    what: "the pop-up's bar to count 1 of 3", last: () => logLines(shell, 'find bar ')
  });
  assert.deepEqual(await logLines(shell, 'find bar main: '), [], "the main window's bar stays hidden");
  // The bar takes its own rows below the page: the page is shorter, by a bar's height, and
  // still starts at the top of the screen; the window stays in full screen.
  const { value: withBar } = await page.run('return innerHeight;');
  const barHeight = (full.height - withBar) * 1.25;
  assert.ok(barHeight > 20 && barHeight < 120, `the page gave the bar ${barHeight} pixels (${full.height} -> ${withBar})`);
  assert.ok((await world.x.wmState(popup.id)).includes('_NET_WM_STATE_FULLSCREEN'));
  await world.x.exec('import', ['-window', 'root', `${world.output}/find-bar-full-screen.png`]);

  await key(world, popup, 'Escape');
  await waitFor(async () => (await logLines(shell, 'find bar page-1: ')).includes('closed'), { what: 'the bar to close' });
  await waitFor(async () => ((await page.run('return innerHeight;')).value === full.height) || null, {
    what: 'the page to have its full height again', last: async () => (await page.run('return innerHeight;')).value
  });
});
