// The stand-in's pages: small look-alikes of the service's sign-in page, schedules and the two
// web applications. Each page carries the reporter script, which posts what the page itself
// sees (location, title, what the shell put on the root element, the shell's page objects) to
// /__report, so tests learn it without any automation hook in the shell.

export const REPORTER = `
<script>
(function () {
  var seq = 0;
  function snapshot(kind) {
    var root = document.documentElement;
    var attrs = {};
    for (var i = 0; i < root.attributes.length; i++) {
      var a = root.attributes[i];
      if (a.name.indexOf('data-tm-') === 0) attrs[a.name] = a.value;
    }
    var props = {};
    for (var j = 0; j < root.style.length; j++) {
      var name = root.style[j];
      if (name.indexOf('--tm-') === 0) props[name] = root.style.getPropertyValue(name).trim();
    }
    var identity = null;
    if (window.TallowmereDesktop) {
      identity = {
        version: window.TallowmereDesktop.version,
        platform: window.TallowmereDesktop.platform,
        enumerable: Object.keys(window).indexOf('TallowmereDesktop') !== -1
      };
    }
    var pub = window.__tmDesktop;
    return {
      kind: kind,
      seq: ++seq,
      href: location.href,
      title: document.title,
      attrs: attrs,
      props: props,
      identity: identity,
      publicObject: pub ? {
        members: Object.keys(pub).sort(),
        config: pub.config || null
      } : null,
      userAgent: navigator.userAgent,
      visibility: document.visibilityState,
      historyLength: history.length,
      devicePixelRatio: window.devicePixelRatio,
      viewport: { width: window.innerWidth, height: window.innerHeight },
      prefersDark: matchMedia('(prefers-color-scheme: dark)').matches,
      time: Date.now()
    };
  }
  function send(kind) {
    try {
      fetch('/__report', {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify(snapshot(kind)),
        keepalive: true
      }).catch(function () {});
    } catch (e) {}
  }
  window.__standinReport = send;
  if (document.readyState === 'complete') send('load');
  else addEventListener('load', function () { send('load'); });
  setTimeout(function () { send('settled'); }, 1000);
  addEventListener('pageshow', function (e) { if (e.persisted) send('pageshow'); });
  matchMedia('(prefers-color-scheme: dark)').addEventListener('change', function () { send('scheme'); });
})();
</script>`;

export function escapeHtml(text) {
  return String(text).replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

function document({ title, body, lang = 'en' }) {
  return `<!doctype html>
<html lang="${lang}">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${escapeHtml(title)}</title>
<style>
  * { box-sizing: border-box; }
  html, body { margin: 0; height: 100%; font: 14px/1.4 system-ui, sans-serif; }
  body { display: flex; flex-direction: column; }
  .app-header { height: 52px; display: flex; align-items: center; gap: 12px; padding: 0 16px;
                border-bottom: 1px solid #ddd; background: #f6f6f8; }
  .app-main { flex: 1; display: flex; min-height: 0; }
  .sidebar { width: 220px; border-right: 1px solid #ddd; padding: 12px; background: #fafafa; }
  .sidebar a { display: block; padding: 4px 0; }
  .content { flex: 1; padding: 24px; overflow: auto; }
  .centered { margin: auto; width: 320px; padding: 24px; }
</style>
</head>
<body>
${body}
${REPORTER}
</body>
</html>`;
}

// A 1x1 transparent icon, the smallest well-formed answer to the reachability probe.
export const FAVICON = (() => {
  const buf = Buffer.alloc(70);
  buf.writeUInt16LE(0, 0); // reserved
  buf.writeUInt16LE(1, 2); // type: icon
  buf.writeUInt16LE(1, 4); // one image
  buf.writeUInt8(1, 6); // width
  buf.writeUInt8(1, 7); // height
  buf.writeUInt16LE(1, 10); // planes
  buf.writeUInt16LE(32, 12); // bits per pixel
  buf.writeUInt32LE(48, 14); // image size: header + pixel + mask row
  buf.writeUInt32LE(22, 18); // image offset
  buf.writeUInt32LE(40, 22); // BITMAPINFOHEADER size
  buf.writeInt32LE(1, 26); // width
  buf.writeInt32LE(2, 30); // height, doubled for the mask
  buf.writeUInt16LE(1, 34); // planes
  buf.writeUInt16LE(32, 36); // bits per pixel
  return buf;
})();

// Titles the tests compare the window title with.
export const TITLES = {
  login: 'Sign in | Stand-in Service',
  postLogin: 'Welcome back | Stand-in Service',
  schedules: 'Schedules | Stand-in Service',
  schedule: (id) => `Schedule ${id} | Stand-in Service`,
  lumeq: (slug) => `${slug} · Lumeq`,
  vorrel: (slug) => `${slug} · Vorrel`,
  notFound: 'Not found | Stand-in Service',
  commands: 'Commands | Stand-in Service'
};

function servicePage(path) {
  if (path === '/login') {
    return document({
      title: TITLES.login,
      body: `<div class="centered"><h1>Sign in</h1>
<form action="/post-login" method="get"><input name="email" placeholder="Email">
<button type="submit">Continue</button></form>
<p><a id="schedules" href="/schedules">Schedules</a></p></div>`
    });
  }
  if (path === '/post-login') {
    return document({
      title: TITLES.postLogin,
      body: `<div class="centered"><h1>Welcome back</h1><a href="/schedules">Go to schedules</a></div>`
    });
  }
  if (path === '/schedules' || path === '/schedules/') {
    return document({
      title: TITLES.schedules,
      body: `<header class="app-header"><strong>Schedules</strong></header>
<div class="app-main"><nav class="sidebar"><a href="/schedules/week">This week</a>
<a href="/schedules/next">Next week</a></nav><main class="content"><h1>Schedules</h1></main></div>`
    });
  }
  const schedule = /^\/schedules\/([^/]+)\/?$/.exec(path);
  if (schedule) {
    const id = decodeURIComponent(schedule[1]);
    return document({
      title: TITLES.schedule(id),
      body: `<header class="app-header"><a href="/schedules">Schedules</a> / ${escapeHtml(id)}</header>
<main class="content"><h1>Schedule ${escapeHtml(id)}</h1></main>`
    });
  }
  return null;
}

function appPage(appName, titleOf, path) {
  const group = /^\/g\/([^/]+)(\/.*)?$/.exec(path);
  if (!group) return null;
  const slug = decodeURIComponent(group[1]);
  const rest = group[2] || '/';
  return document({
    title: titleOf(slug),
    body: `<header class="app-header" data-app="${appName}"><strong>${escapeHtml(appName)}</strong>
<span class="workspace">${escapeHtml(slug)}</span></header>
<div class="app-main"><nav class="sidebar" aria-label="Sidebar">
<a href="/g/${encodeURIComponent(slug)}/">Home</a>
<a href="/g/${encodeURIComponent(slug)}/inbox">Inbox</a></nav>
<main class="content"><h1>${escapeHtml(appName)}: ${escapeHtml(slug)}</h1>
<p class="route">${escapeHtml(rest)}</p></main></div>`
  });
}

// A command page: it runs the calls a test queues for it at the stand-in (StandIn's Driver)
// and posts each outcome back. It names itself by a fresh id per document, so a reload or a
// navigation is a new page; it reaches the stand-in by its origin, since a location with a
// user name in it cannot be fetched.
export const COMMANDS_PATH = '/__commands';

const DRIVER = `
<script>
(function () {
  var base = location.origin;
  var id = Date.now().toString(36) + '-' + Math.random().toString(36).slice(2);
  // A POST that meets a connection the server is just closing fails without being sent
  // again, so it is tried a few times. keepalive lets it outlive the page, for the result of
  // a script that navigates away.
  async function post(path, body) {
    for (var attempt = 1; ; attempt++) {
      try {
        return await fetch(base + path, {
          method: 'POST',
          headers: { 'content-type': 'application/json' },
          body: JSON.stringify(body),
          keepalive: true
        });
      } catch (error) {
        if (attempt >= 3) throw error;
        await wait(100);
      }
    }
  }
  function hello() {
    return post('/__drive/hello', { page: id, href: location.href });
  }
  function wait(ms) {
    return new Promise(function (resolve) { setTimeout(resolve, ms); });
  }
  async function perform(action) {
    var started = Date.now();
    try {
      var value;
      if (action.op === 'invoke') {
        value = await window.__shellIpc.invoke(action.cmd, action.args);
      } else {
        value = await new Function('return (async () => {\\n' + action.script + '\\n})();')();
      }
      return { ok: true, value: value === undefined ? null : value, started: started, settled: Date.now() };
    } catch (error) {
      return { ok: false, error: String(error && error.message || error), started: started, settled: Date.now() };
    }
  }
  async function serve() {
    await hello().catch(function () {});
    for (;;) {
      let answer;
      try {
        answer = await fetch(base + '/__drive/next?page=' + id, { cache: 'no-store' });
      } catch (error) {
        await wait(250);
        continue;
      }
      if (answer.status === 404) {
        await hello().catch(function () {});
        continue;
      }
      if (answer.status !== 200) continue;
      const action = await answer.json();
      perform(action).then(function (result) {
        result.page = id;
        result.id = action.id;
        post('/__drive/result', result).catch(function () {});
      });
    }
  }
  window.__standinDriver = id;
  serve();
})();
</script>`;

export function commandsPage() {
  return document({
    title: TITLES.commands,
    body: `<header class="app-header"><strong>Commands</strong></header>
<main class="content"><h1>Commands</h1><p>Runs the calls the test sends.</p></main>${DRIVER}`
  });
}

// A page of a test's own that also runs the calls the test queues, as the command page does.
export function drivenPage({ title, body }) {
  return document({ title, body: body + DRIVER });
}

// Returns { status, type, body } for a GET on one of the stand-in's hosts.
export function renderPage({ host, path }, settings) {
  let html = null;
  if (path === '/favicon.ico') {
    return { status: 200, type: 'image/x-icon', body: FAVICON };
  }
  if (host === settings.serviceDomain) html = servicePage(path);
  else if (host === settings.lumeqHost) html = appPage('Lumeq', TITLES.lumeq, path);
  else if (host === settings.vorrelHost) html = appPage('Vorrel', TITLES.vorrel, path);
  if (html) return { status: 200, type: 'text/html; charset=utf-8', body: html };
  return {
    status: 404,
    type: 'text/html; charset=utf-8',
    body: document({ title: TITLES.notFound, body: `<div class="centered"><h1>Not found</h1></div>` })
  };
}
