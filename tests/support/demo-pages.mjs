// The demo's content on the stand-in: a short tour of everything the shell adds to the service,
// one plainly labelled page per feature (what to try, what should happen), served by a stand-in
// of stand-in.mjs. Used by scripts/demo.mjs (run.sh --demo) and by the README's pictures
// (scripts/pictures.mjs).

import { REPORTER, escapeHtml } from './pages.mjs';
import { DOWNLOAD_PATH } from './stand-in.mjs';

// Titles the demo's scripts and its test wait for.
export const DEMO_TITLES = {
  signIn: 'Sign in · Tallowmere demo',
  tour: 'Tour · Tallowmere demo',
  schedule: 'Schedule · Tallowmere demo',
  settings: 'Settings · Tallowmere demo',
  help: 'Help · Tallowmere demo'
};

// The switch that takes the stand-in off the network for a while.
export const OFFLINE_SWITCH = '/__demo/offline';
export const OFFLINE_SECONDS = 20;

// A file name the download page offers twice: the second download finds it taken.
export const DEMO_DOWNLOAD = 'week-roster.csv';

const FOREIGN_LINK = 'https://shift-guide.example/swaps';

const STYLE = `
  :root { color-scheme: light dark; --bg: #ffffff; --fg: #1d2330; --muted: #5b6475; --bar: #f3f5f9;
          --line: #dde2ea; --accent: #2f7d5b; --note: #fff6d6; }
  @media (prefers-color-scheme: dark) {
    :root { --bg: #161a22; --fg: #e6e9ef; --muted: #a3abbb; --bar: #202633; --line: #333b4b;
            --accent: #5fc596; --note: #3a3420; }
  }
  * { box-sizing: border-box; }
  html, body { margin: 0; height: 100%; background: var(--bg); color: var(--fg);
               font: 15px/1.5 system-ui, sans-serif; }
  body { display: flex; flex-direction: column; }
  a { color: var(--accent); }
  .app-header { height: 56px; flex: none; display: flex; align-items: center; gap: 12px; padding: 0 16px;
                background: var(--bar); border-bottom: 1px solid var(--line); }
  .app-header nav { display: flex; gap: 14px; }
  .spacer { flex: 1; }
  .back { width: 32px; height: 32px; border-radius: 16px; border: 1px solid var(--line);
          background: var(--bg); color: var(--fg); font-size: 18px; line-height: 1; cursor: pointer; }
  button.action { padding: 8px 14px; margin: 4px 8px 4px 0; border-radius: 6px; border: 1px solid var(--line);
                  background: var(--bar); color: var(--fg); font: inherit; cursor: pointer; }
  .app-main { flex: 1; display: flex; min-height: 0; }
  .sidebar { width: 220px; flex: none; border-right: 1px solid var(--line); background: var(--bar); }
  .sidebar-header { display: flex; align-items: center; gap: 10px; padding: 12px; border-bottom: 1px solid var(--line); }
  .sidebar nav { padding: 12px; }
  .sidebar nav a { display: block; padding: 4px 0; }
  .content { flex: 1; padding: 24px 32px; overflow: auto; }
  .try { background: var(--note); border-radius: 8px; padding: 12px 16px; max-width: 760px; }
  .try h2 { margin: 0 0 4px; font-size: 16px; }
  .try p { margin: 4px 0; }
  .muted { color: var(--muted); }
  .tour li { margin: 6px 0; }
  table { border-collapse: collapse; margin-top: 16px; }
  th, td { border: 1px solid var(--line); padding: 4px 10px; text-align: left; }
  th { background: var(--bar); position: sticky; top: 0; }
  .centered { margin: 8vh auto; width: 420px; }
  input { font: inherit; padding: 6px 8px; width: 100%; margin: 8px 0; }
`;

function page({ title, body }) {
  return `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${escapeHtml(title)}</title>
<style>${STYLE}</style>
</head>
<body>
${body}
${REPORTER}
</body>
</html>`;
}

const LOGO = (colour) =>
  `<svg class="logo" width="28" height="28" viewBox="0 0 28 28" aria-hidden="true"><rect x="2" y="2" width="24" height="24" rx="7" fill="${colour}"/><path d="M8 9h12M14 9v11" stroke="#fff" stroke-width="3" stroke-linecap="round"/></svg>`;

// What to try on a page, and what should happen.
function tryBox(heading, ...lines) {
  return `<section class="try"><h2>${heading}</h2>${lines.map((l) => `<p>${l}</p>`).join('')}</section>`;
}

// The bell's label carries the unread count, as the service's pages have it.
const BELL = `<button id="bell" class="action" aria-label="Notifications (0 unread)" onclick="location.href='/demo/notifications'">Bell: 0 unread</button>`;

// A Lumeq-like page: the header along the top, with a back arrow and the logo where the
// window's controls sit; the shell moves them clear of the controls.
function lumeqPage({ title, heading, body }) {
  return page({
    title,
    body: `<header class="app-header">
  <button class="back" aria-label="Back" onclick="history.back()">&#8592;</button>
  ${LOGO('#2f7d5b')}<strong>Lumeq</strong>
  <nav><a href="/dashboard">Tour</a><a href="/schedules">Schedule</a><a href="/availability">Availability</a><a href="/radiologists">People</a></nav>
  <span class="spacer"></span>${BELL}
</header>
<main class="content"><h1>${heading}</h1>${body}</main>`
  });
}

// A Vorrel-like page: a sidebar whose header holds the back arrow and the logo; the shell
// moves that header down below the window's controls.
function vorrelPage({ title, heading, body, slug = 'demo' }) {
  const g = `/g/${slug}`;
  return page({
    title,
    body: `<div class="app-main" data-slot="sidebar-container"><aside class="sidebar" data-slot="sidebar">
  <div class="sidebar-header" data-slot="sidebar-header"><button class="back" aria-label="Back" onclick="history.back()">&#8592;</button>${LOGO('#6a4fc4')}<strong>Vorrel</strong></div>
  <nav aria-label="Sidebar"><a href="${g}">Home</a><a href="${g}/schedules">Schedule</a><a href="${g}/me/availability">Availability</a><a href="${g}/users">People</a></nav>
</aside><main class="content"><h1>${heading}</h1>${body}</main></div>`
  });
}

const SECTION_KEYS = tryBox(
  'Try: the section jumps',
  'Press <b>Ctrl+1</b> (Home), <b>Ctrl+2</b> (Schedule), <b>Ctrl+3</b> (Availability), <b>Ctrl+4</b> (People), or choose them in the menu (F10, Go).',
  'What should happen: the app jumps to that section through the page\'s own links, here and on Vorrel\'s pages alike.'
);

function tourBody(settings) {
  const { lumeqHost, vorrelHost } = settings;
  return `${tryBox('This is a demo',
    'Everything here comes from a stand-in of the service running on this computer; nothing reaches the real service.',
    'Each page says what to try and what should happen. Quit the app (Ctrl+Q, or Quit in its menu) to end the demo.')}
<ol class="tour">
<li><a href="/schedules">A long schedule</a>: find in page (Ctrl+F).</li>
<li><a href="/demo/notifications">Notifications and the unread count</a>: a desktop notification, the launcher badge and the status icon's tooltip.</li>
<li><a href="/demo/downloads">Downloads</a>: into the demo's Downloads folder, a second one under a free name.</li>
<li><a href="/demo/links">Links, a pop-up and printing</a>: another site opens in your browser, mail links in your mail app.</li>
<li><a href="/demo/offline">Going offline</a>: the offline page, and how it reconnects by itself.</li>
<li><a href="https://${lumeqHost}/dashboard">Lumeq</a> and <a href="https://${vorrelHost}/g/demo">Vorrel</a>: the header, logo and back arrow moved clear of the window's controls.</li>
<li><a href="/login">Sign in again</a>, also through a sign-in provider's page kept inside the app.</li>
</ol>
${SECTION_KEYS}`;
}

function scheduleBody() {
  const people = ['Avery', 'Blake', 'Casey', 'Devon', 'Emery', 'Finley', 'Gray', 'Harper', 'Jordan', 'Kendall', 'Logan', 'Morgan'];
  const shifts = ['Early 06:00–14:00', 'Day 08:00–16:00', 'Late 14:00–22:00', 'Night 22:00–06:00', 'On call', 'Off'];
  const days = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun'];
  const rows = [];
  for (let week = 1; week <= 6; week++) {
    for (let p = 0; p < people.length; p++) {
      const cells = days.map((_, d) => `<td>${shifts[(p * 3 + d + week) % shifts.length]}</td>`).join('');
      rows.push(`<tr><td>Week ${week}</td><td>${people[p]}</td>${cells}</tr>`);
    }
  }
  // The matches of "Night": the table's night shifts and the word in the hint.
  const matches = rows.join('').split('Night').length - 1 + 1;
  return `${tryBox('Try: find in page',
    'Press <b>Ctrl+F</b> and type <b>Night</b>; Enter and Shift+Enter step through the matches, Escape closes the bar.',
    `What should happen: a find bar at the foot of the window counts the matches ("1 of ${matches}") and the page scrolls to each.`)}
${SECTION_KEYS}
<table><thead><tr><th>Week</th><th>Person</th>${days.map((d) => `<th>${d}</th>`).join('')}</tr></thead>
<tbody>${rows.join('\n')}</tbody></table>`;
}

function notificationsBody() {
  return `${tryBox('Try: a notification',
    '<button class="action" id="notify" onclick="new Notification(\'Shift swap request\', { body: \'Harper asks to swap Friday night for your Sunday early.\' })">Send a notification</button>',
    'What should happen: your desktop shows a notification from Tallowmere; clicking it brings the window to the front.')}
<p></p>
${tryBox('Try: the unread count',
    '<button class="action" id="more" onclick="unread(1)">One more unread</button> <button class="action" id="clear" onclick="unread(0)">Mark all read</button> <span id="count" class="muted">0 unread</span>',
    'What should happen: the launcher badge (on docks that draw one) and the status icon\'s tooltip show the count; "Mark all read" clears it.')}
<script>
  var count = 0;
  function unread(more) {
    count = more ? count + 1 : 0;
    var label = 'Notifications (' + count + ' unread)';
    var bell = document.getElementById('bell');
    bell.setAttribute('aria-label', label);
    bell.textContent = 'Bell: ' + count + ' unread';
    document.getElementById('count').textContent = count + ' unread';
    if (count) navigator.setAppBadge(count); else navigator.clearAppBadge();
  }
</script>`;
}

function downloadsBody(downloads) {
  const link = (text, id) =>
    `<a id="${id}" href="${DOWNLOAD_PATH}?name=${encodeURIComponent(DEMO_DOWNLOAD)}&amp;size=4096">${text}</a>`;
  const where = downloads ? `<code>${escapeHtml(downloads)}</code>` : 'the demo\'s Downloads folder';
  const stem = DEMO_DOWNLOAD.replace(/\.[^.]*$/, '');
  const ext = DEMO_DOWNLOAD.slice(stem.length);
  return `${tryBox('Try: a download',
    `Click ${link(`Download ${DEMO_DOWNLOAD}`, 'download')}.`,
    `What should happen: the file is saved, without a question, into ${where}, and the desktop says so when it is done.`)}
<p></p>
${tryBox('Try: a name already taken',
    `Click ${link(`Download ${DEMO_DOWNLOAD} again`, 'download-again')}.`,
    `What should happen: the first file is kept, and the second is saved as <b>${escapeHtml(`${stem} (1)${ext}`)}</b>.`)}`;
}

function linksBody() {
  return `${tryBox('Try: a link to another site',
    `Click <a id="foreign" href="${FOREIGN_LINK}">the shift-swap guide</a> (another site).`,
    'What should happen: it opens in your browser, not in this window. The address is made up, so your browser cannot reach it: that is fine.')}
<p></p>
${tryBox('Try: a mail link',
    'Click <a id="mail" href="mailto:team@example.org?subject=Shift%20swap">Mail the team</a>.',
    'What should happen: your mail app opens a new message to team@example.org.')}
<p></p>
${tryBox('Try: a pop-up',
    '<button class="action" id="popup" onclick="window.open(\'/demo/popup\', \'demo-popup\', \'width=640,height=420\')">Open a pop-up</button>',
    'What should happen: a second window of the app opens with a small page of the service.')}
<p></p>
${tryBox('Try: printing',
    '<button class="action" id="print" onclick="window.print()">Print this page</button> (or File, Print; Ctrl+P)',
    'What should happen: the print dialog opens; Cancel closes it, and the page carries on.')}`;
}

function offlineBody() {
  return `${tryBox('Try: going offline',
    `<button class="action" id="offline" onclick="goOffline()">Go offline for ${OFFLINE_SECONDS} seconds</button>`,
    'What should happen: the stand-in drops off the network, and the page that loads next cannot arrive: the offline page shows (when a load hangs, the page-load watchdog gives up on it after a few seconds and shows it too).',
    `The way back: after ${OFFLINE_SECONDS} seconds the stand-in is back, and within about half a minute of that the offline page notices and reconnects by itself; its Try Again button tries at once.`)}
<script>
  function goOffline() {
    fetch('${OFFLINE_SWITCH}?seconds=${OFFLINE_SECONDS}', { method: 'POST', cache: 'no-store' })
      .then(function () { location.assign('/schedules'); });
  }
</script>`;
}

// Where Settings… (Ctrl+,) leads: the service's profile page, which the demo has no account for.
function settingsBody() {
  return tryBox('Try: Settings… in the menu, or Ctrl+,',
    'It brings you here, to the service\'s own settings page (your profile), from any page of the app.',
    'The app\'s own settings are few and live in its menu: Open at Login, and the zoom (Ctrl+plus, Ctrl+minus, Ctrl+0), which it remembers.');
}

// The service's help, which the Help item opens in a window of its own.
function helpBody() {
  return `<main class="content"><h1>Help</h1>${tryBox('This is the Help window',
    'The Help item of the menu opens the service\'s help in a window of its own, beside the main window; choosing it again brings this window forward instead of opening another.',
    'Close it with its close button or Ctrl+W; the main window stays.')}</main>`;
}

function signInBody(settings, provider) {
  return `${tryBox('Try: signing in',
    'Type any name and press Continue: the demo takes anyone.',
    `Or use <a id="provider" href="https://${provider}/demo/sign-in">a sign-in provider</a>: its page stays inside the app, as sign-in pages do, and comes back here signed in.`)}
<form action="/post-login" method="get"><input name="name" placeholder="Your name" autofocus>
<button class="action" type="submit">Continue</button></form>`;
}

// Registers the demo's pages and its offline switch on the stand-in. `downloads`: the folder
// the demo's shell saves into, named on the download page.
export function serveDemo(standIn, { downloads } = {}) {
  const { settings } = standIn;
  const { serviceDomain, lumeqHost, vorrelHost } = settings;
  const provider = settings.signInHosts[0];
  const lumeq = (path, title, heading, body) => {
    for (const host of [serviceDomain, lumeqHost]) standIn.setServicePage(host, path, lumeqPage({ title, heading, body }));
  };
  const tour = tourBody(settings);
  lumeq('/dashboard', DEMO_TITLES.tour, 'Welcome to the Tallowmere demo', tour);
  lumeq('/post-login', DEMO_TITLES.tour, 'Welcome to the Tallowmere demo', tour);
  lumeq('/schedules', DEMO_TITLES.schedule, 'Schedule: the next six weeks', scheduleBody());
  lumeq('/availability', 'Availability · Tallowmere demo', 'Availability', SECTION_KEYS);
  lumeq('/radiologists', 'People · Tallowmere demo', 'People', SECTION_KEYS);
  lumeq('/demo/notifications', 'Notifications · Tallowmere demo', 'Notifications and the unread count', notificationsBody());
  lumeq('/demo/downloads', 'Downloads · Tallowmere demo', 'Downloads', downloadsBody(downloads));
  lumeq('/demo/links', 'Links · Tallowmere demo', 'Links, a pop-up and printing', linksBody());
  lumeq('/demo/offline', 'Offline · Tallowmere demo', 'Going offline', offlineBody());
  lumeq('/profile', DEMO_TITLES.settings, 'Settings', settingsBody());
  standIn.setServicePage(serviceDomain, '/support', page({ title: DEMO_TITLES.help, body: helpBody() }));
  standIn.setServicePage(serviceDomain, '/demo/popup', page({
    title: 'Pop-up · Tallowmere demo',
    body: `<main class="content"><h1>A pop-up window</h1>${tryBox('This window was opened by the page', 'Close it with its close button or Ctrl+W; the main window stays.')}</main>`
  }));
  standIn.setServicePage(serviceDomain, '/login', page({
    title: DEMO_TITLES.signIn,
    body: `<main class="centered"><h1>${LOGO('#2f7d5b')} Sign in</h1>${signInBody(settings, provider)}</main>`
  }));
  standIn.setServicePage(provider, '/demo/sign-in', page({
    title: 'Sign-in provider · Tallowmere demo',
    body: `<main class="centered"><h1>A sign-in provider</h1>${tryBox('This page belongs to a sign-in provider',
      'It opened inside the app window rather than in your browser, as the real sign-in pages do. The demo asks for nothing.',
      `<a id="continue" href="https://${serviceDomain}/post-login?via=provider">Continue as the demo user</a>`)}</main>`
  }));

  const vorrel = (path, title, heading, body) => standIn.setServicePage(vorrelHost, path, vorrelPage({ title, heading, body }));
  vorrel('/g/demo', 'Home · Vorrel demo', 'Vorrel: the demo workspace', `${tryBox('Try: the page under the window controls',
    'The sidebar\'s header (back arrow and logo) starts below the window\'s round controls instead of under them.',
    `Back to <a href="https://${serviceDomain}/dashboard">the tour</a>.`)}<p></p>${SECTION_KEYS}`);
  vorrel('/g/demo/schedules', 'Schedule · Vorrel demo', 'Vorrel: schedule', SECTION_KEYS);
  vorrel('/g/demo/me/availability', 'Availability · Vorrel demo', 'Vorrel: availability', SECTION_KEYS);
  vorrel('/g/demo/users', 'People · Vorrel demo', 'Vorrel: people', SECTION_KEYS);
  vorrel('/g/demo/profile', 'Settings · Vorrel demo', 'Vorrel: settings', settingsBody());

  // The switch answers first, then the service goes down (every connection dropped, as a
  // dropped network does) and comes back by itself.
  let back = null;
  const offline = (req, res, url) => {
    const seconds = Math.min(Math.max(Number(url.searchParams.get('seconds')) || OFFLINE_SECONDS, 1), 120);
    res.writeHead(204, { 'cache-control': 'no-store' });
    res.end(() => {
      standIn.setUp(false);
      clearTimeout(back);
      back = setTimeout(() => standIn.setUp(true), seconds * 1000);
      back.unref?.();
    });
  };
  for (const host of [serviceDomain, lumeqHost]) standIn.setServiceRoute(host, OFFLINE_SWITCH, offline);
  return { provider, stop: () => clearTimeout(back) };
}
