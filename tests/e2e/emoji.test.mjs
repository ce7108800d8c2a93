// Emoji as the service's pages use them, in a window title, the page's text and a
// notification: whole code points to the window manager and the notification server, and drawn
// in colour from the colour emoji font (fonts-noto-color-emoji), not as a grey outline.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { TestWorld } from '../support/world.mjs';
import { drivenPage } from '../support/pages.mjs';

const PALM = '\u{1F334}';
const SUNRISE = '\u{1F305}';
// A flag and a person with a skin tone: several code points each, one picture.
const FLAG = '\u{1F1F8}\u{1F1EA}';
const WAVE = '\u{1F44B}\u{1F3FD}';
const TITLE = `${PALM} Week 12 ${FLAG} | Stand-in Service`;
const PATH = '/schedules/emoji';

// The share of the pixels in a box of a picture that are clearly coloured: the distance of
// their brightest channel from their darkest over a quarter of the range. Black text on white,
// and its grey antialiasing, has none.
async function colouredShare(world, file, { left, top, width, height }) {
  const box = `${Math.round(width)}x${Math.round(height)}+${Math.round(left)}+${Math.round(top)}`;
  const out = await world.x.exec('convert', [file, '-crop', box, '+repage', '-fx', '(max(r,max(g,b))-min(r,min(g,b)))>0.25', '-format', '%[fx:mean]', 'info:']);
  // ImageMagick 7 puts a stray line of its own before the answer.
  const share = Number(out.trim().split('\n').pop());
  assert.ok(Number.isFinite(share), `ImageMagick measured the box ${box} (it said "${out.trim()}")`);
  return share;
}

test('emoji: whole in the window title and a notification, in colour on the page', { timeout: 90000 }, async (t) => {
  const world = await TestWorld.create(t);
  await world.installApp();
  const desktop = await world.startDesktopServices();
  const host = world.settings.serviceDomain;
  world.standIn.setServicePage(host, PATH, drivenPage({
    title: TITLE,
    body: `<main class="content" style="background:#fff;color:#000">
<p>Holiday cover ${SUNRISE} early shift</p>
<p id="emoji" style="font-size:64px;line-height:1;margin:0;display:inline-block">${PALM}${WAVE}</p>
<p id="plain" style="font-size:64px;line-height:1;margin:0;display:inline-block">Ana</p></main>`
  }));
  await world.writeState({ lastUrl: `https://${host}${PATH}`, zoom: null });
  const shell = world.launch();
  const win = await world.mainWindow(shell);
  const page = await world.standIn.waitForDriver((u) => u.pathname === PATH, { what: 'the page with emoji' });

  // The window manager reads the title as UTF-8 (_NET_WM_NAME): every code point arrived.
  await world.waitForTitle(win.id, TITLE);

  const boxes = await page.outcomeOf(page.queueAction({
    op: 'run',
    script: `const box = (id) => { const r = document.getElementById(id).getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height }; };
      return { emoji: box('emoji'), plain: box('plain'), text: document.body.innerText };`
  }));
  assert.ok(boxes.ok, `the page told where its text is (${JSON.stringify(boxes)})`);
  assert.match(boxes.value.text, new RegExp(`Holiday cover ${SUNRISE} early shift`), 'the page got its text whole');
  const { file } = await world.screenshot(win.id, 'emoji page');
  const emoji = await colouredShare(world, file, boxes.value.emoji);
  const plain = await colouredShare(world, file, boxes.value.plain);
  // A palm tree and a hand: green, brown and skin colours over much of their box.
  assert.ok(emoji > 0.1, `the emoji are drawn in colour (${(emoji * 100).toFixed(1)}% of ${path.basename(file)}'s emoji box coloured)`);
  assert.equal(plain, 0, 'the plain text beside them is black on white: the measure sees no colour there');

  const cases = [
    { title: `${PALM} Shift swap`, body: `Ana took your ${SUNRISE} early shift ${WAVE}` },
    { title: `Cover in ${FLAG}`, body: `${FLAG}${PALM}` }
  ];
  for (const c of cases) {
    const outcome = await page.invoke('desktop_notify', c);
    assert.ok(outcome.ok, `the notification was posted (${JSON.stringify(outcome)})`);
  }
  const shown = await desktop.waitForNotifications(cases.length);
  for (const [i, c] of cases.entries()) {
    assert.equal(shown[i].summary, c.title, `notification ${i + 1}: its title`);
    assert.equal(shown[i].body, c.body, `notification ${i + 1}: its body`);
  }
});
