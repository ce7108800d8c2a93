  // ---- Page integrations: links, print, notifications, badge, location, sections ----------

  // Only the main window's pages on the service speak for the badge and the last location.
  const speaksForWindow = CFG.label === 'main' && onService;

  // Links to other sites and to the system's applications leave the window.  Added in the
  // capture phase at injection, so the decision comes before any listener of the page.
  function onClick(event) {
    if (event.button !== 0 || event.defaultPrevented || !mayCall('desktop_open_external')) return;
    const target = event.target;
    const link = target && typeof target.closest === 'function' ? target.closest('a[href], area[href]') : null;
    if (!link || link.hasAttribute('download')) return;
    let url;
    try {
      url = new URL(link.getAttribute('href'), document.baseURI);
    } catch {
      return;
    }
    const web = url.protocol === 'https:' || url.protocol === 'http:';
    const external = web
      ? !isAppHost(url.hostname) && !isAuthHost(url.hostname)
      : isSystemScheme(url.protocol);
    if (!external) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    invoke('desktop_open_external', { url: url.href }).catch(ignore);
  }

  function installPrint() {
    window.print = function print() {
      invoke('desktop_print', {}).catch(ignore);
    };
  }

  function installNotification() {
    try {
      class Notification extends EventTarget {
        constructor(title, options) {
          super();
          const given = options == null ? {} : options;
          this.title = String(title);
          this.body = given.body ? String(given.body) : '';
          this.tag = given.tag ? String(given.tag) : '';
          this.data = given.data === undefined ? null : given.data;
          this.icon = given.icon ? given.icon : '';
          this.silent = Boolean(given.silent);
          this.onclick = null;
          this.onshow = null;
          this.onclose = null;
          this.onerror = null;
          invoke('desktop_notify', { title: this.title, body: this.body === '' ? null : this.body }).then(
            () => this._emit('show'),
            () => this._emit('error'));
        }

        _emit(type) {
          const event = new Event(type);
          const handler = this['on' + type];
          if (typeof handler === 'function') {
            try {
              handler.call(this, event);
            } catch {
              // The page's handler is its own business.
            }
          }
          this.dispatchEvent(event);
        }

        close() {
          this._emit('close');
        }

        static get permission() {
          return 'granted';
        }

        static get maxActions() {
          return 0;
        }

        static requestPermission(callback) {
          if (typeof callback === 'function') {
            try {
              callback('granted');
            } catch {
              // As above.
            }
          }
          return Promise.resolve('granted');
        }
      }
      Object.defineProperty(window, 'Notification', {
        value: Notification,
        writable: true,
        configurable: true,
        enumerable: false,
      });
    } catch {
      // The engine's own class stays.
    }
  }

  // ---- Badge ------------------------------------------------------------------------------

  const BELL = 'button[aria-label^="Notifications ("]';
  const BELL_COUNT = /\((\d+)\s+unread\)/;
  const TITLE_COUNT = /^\((\d+)\)\s/;
  let explicitBadge;
  let lastBadge;

  // The bell found last, so that a page that changes every frame is not searched whole every
  // frame: the search is made again only when a change could have made another button the
  // first bell (a button added, a button's label changed) or took this one away.
  let bell = null;
  let bellBody;

  function forgetBell(records) {
    for (const record of records) {
      if (record.type === 'attributes'
        ? record.attributeName === 'aria-label' && record.target.tagName === 'BUTTON'
        : Array.prototype.some.call(record.addedNodes, (node) => node.nodeType === 1 &&
          (node.tagName === 'BUTTON' || node.getElementsByTagName('button').length > 0))) {
        bellBody = undefined;
        return;
      }
    }
  }

  function findBell() {
    if (bellBody !== document.body || (bell && !bell.isConnected)) {
      bell = document.querySelector(BELL);
      bellBody = document.body;
    }
    return bell;
  }

  function readBadge() {
    if (explicitBadge !== undefined) return explicitBadge;
    const found = findBell();
    const label = found && BELL_COUNT.exec(found.getAttribute('aria-label'));
    if (label) return parseInt(label[1], 10);
    const title = TITLE_COUNT.exec(document.title);
    return title ? parseInt(title[1], 10) : 0;
  }

  function pushBadge() {
    if (!speaksForWindow) return;
    const count = readBadge();
    if (count === lastBadge) return;
    lastBadge = count;
    invoke('desktop_set_badge', { count: count > 0 ? count : null }).catch(ignore);
  }

  function installBadge() {
    if (typeof navigator === 'undefined' || !navigator) return;
    const define = (name, value) => Object.defineProperty(navigator, name, { value, writable: true, configurable: true });
    define('setAppBadge', function setAppBadge(n) {
      if (n === undefined) {
        explicitBadge = 1;
      } else {
        const number = Math.floor(Number(n));
        explicitBadge = Number.isFinite(number) && number > 0 ? number : 0;
      }
      pushBadge();
      return Promise.resolve();
    });
    define('clearAppBadge', function clearAppBadge() {
      explicitBadge = 0;
      pushBadge();
      return Promise.resolve();
    });
  }

  // ---- Last location ----------------------------------------------------------------------

  const REMEMBER_DELAY = 600;
  let rememberTimer = null;

  // A burst of route changes is remembered once, with the address it ends on.
  function remember() {
    if (!speaksForWindow) return;
    clearTimeout(rememberTimer);
    rememberTimer = setTimeout(() => {
      rememberTimer = null;
      invoke('desktop_remember', { url: location.href }).catch(ignore);
    }, REMEMBER_DELAY);
  }

  function wrapHistory() {
    for (const name of ['pushState', 'replaceState']) {
      const original = history[name];
      if (typeof original !== 'function') continue;
      history[name] = {
        [name]() {
          const result = original.apply(this, arguments);
          remember();
          queueScan();
          return result;
        },
      }[name];
    }
    window.addEventListener('popstate', remember);
  }

  // ---- Section jumps ----------------------------------------------------------------------

  const SECTIONS = Object.freeze(Object.assign(Object.create(null), {
    home: { lumeq: ['/dashboard', '/home', '/site-schedule'], vorrel: ['{g}'], lumeqFallback: '/post-login' },
    schedule: { lumeq: ['/schedules', '/my-schedule', '/site-schedule'], vorrel: ['{g}/schedules', '{g}/me/schedule'] },
    availability: { lumeq: ['/availability', '/my-availability'], vorrel: ['{g}/me/availability', '{g}/time-off'] },
    people: { lumeq: ['/radiologists'], vorrel: ['{g}/users'] },
    settings: { lumeq: ['/profile', '/my-profile'], vorrel: ['{g}/profile', '{g}/me/profile'] },
  }));
  const WORKSPACE = /^\/g\/[^/]+/;

  function vorrelSlugBase() {
    const own = WORKSPACE.exec(location.pathname);
    if (own) return own[0];
    const link = document.querySelector('a[href^="/g/"]');
    const linked = link && WORKSPACE.exec(link.getAttribute('href'));
    return linked ? linked[0] : null;
  }

  // A link of the page's own keeps the jump inside the application's routing and within what
  // the person may see; only without one is the section loaded.
  function go(section) {
    const entry = typeof section === 'string' ? SECTIONS[section] : undefined;
    if (!entry) return;
    if (!onService) {
      if (typeof CFG.defaultStart === 'string') location.assign(CFG.defaultStart);
      return;
    }
    let candidates = entry.lumeq;
    if (isVorrel) {
      const prefix = vorrelSlugBase();
      if (prefix === null) {
        location.assign('/');
        return;
      }
      // A replacement function, so that "$" in the workspace's name stays text.
      candidates = entry.vorrel.map((path) => path.replace('{g}', () => prefix));
    }
    const links = [];
    for (const link of document.querySelectorAll('a[href]')) {
      const raw = link.getAttribute('href');
      if (!raw || raw[0] !== '/') continue;
      let path = raw.split(/[?#]/, 1)[0];
      if (path.length > 1) path = path.replace(/\/+$/, '');
      links.push([link, path]);
    }
    for (const candidate of candidates) {
      const match = links.find(([, path]) => path === candidate);
      if (match) {
        match[0].click();
        return;
      }
    }
    location.assign(isVorrel ? candidates[0] : entry.lumeqFallback || candidates[0]);
  }

  // ---- Reachability -----------------------------------------------------------------------

  const PROBE_LIMIT = 6000;
  // Taken before the page's scripts run, so a page that wraps fetch never sees the probe.
  const pageFetch = typeof window.fetch === 'function' ? window.fetch.bind(window) : null;

  function checkReachable(target) {
    let origin;
    try {
      origin = new URL(target).origin;
    } catch {
      return;
    }
    // A URL without a host of its own (data:, mailto:) has nowhere to be probed.
    if (origin === 'null' || !pageFetch) return;
    const controller = typeof AbortController === 'function' ? new AbortController() : null;
    const timer = controller ? setTimeout(() => controller.abort(), PROBE_LIMIT) : null;
    const init = { mode: 'no-cors', cache: 'no-store' };
    if (controller) init.signal = controller.signal;
    pageFetch(origin + '/favicon.ico?tm-desktop-check=' + Date.now(), init).then(
      () => clearTimeout(timer),
      () => {
        clearTimeout(timer);
        invoke('desktop_offline', { url: target }).catch(ignore);
      });
  }

  onSetUp.push(() => {
    document.addEventListener('click', onClick, true);
    if (isMacOS) installPrint();
    installNotification();
    installBadge();
    wrapHistory();
  });
  onStart.push(pushBadge, remember);
  if (speaksForWindow) {
    onBodyChange.push((records) => {
      forgetBell(records);
      pushBadge();
    });
    onHeadChange.push(pushBadge);
  }
  publicMembers.go = go;
  publicMembers.checkReachable = checkReachable;

  // ---- Files dropped from another app ------------------------------------------------------

  // The engine gives a page no File for a drop from another app: the drop comes with the files'
  // addresses listed but withheld (text/uri-list, whose data reads empty) and no files.  The
  // shell has the files from the drag itself.  Such a drop is held before the page sees it, the
  // files are asked for, and the drop is given to the page again, with them, at the same place.
  function withholdsFiles(data) {
    return data != null && data.files.length === 0 && data.types.includes('text/uri-list') &&
      data.getData('text/uri-list') === '';
  }

  function fromBase64(text) {
    const chars = atob(text);
    const bytes = new Uint8Array(chars.length);
    for (let i = 0; i < chars.length; i++) bytes[i] = chars.charCodeAt(i);
    return bytes;
  }

  if (mayCall('desktop_dropped_files')) {
    window.addEventListener('drop', (event) => {
      if (!event.isTrusted || !withholdsFiles(event.dataTransfer)) return;
      event.stopImmediatePropagation();
      event.preventDefault();
      const target = event.target;
      const init = {
        bubbles: true, cancelable: true, composed: true, view: window, detail: event.detail,
        screenX: event.screenX, screenY: event.screenY, clientX: event.clientX, clientY: event.clientY,
        ctrlKey: event.ctrlKey, shiftKey: event.shiftKey, altKey: event.altKey, metaKey: event.metaKey,
        button: event.button, buttons: event.buttons,
      };
      invoke('desktop_dropped_files', {}).catch(() => []).then((files) => {
        const data = new DataTransfer();
        for (const file of Array.isArray(files) ? files : []) {
          data.items.add(new File([fromBase64(file.data)], file.name));
        }
        target.dispatchEvent(new DragEvent('drop', Object.assign(init, { dataTransfer: data })));
      });
    }, true);
  }
