// The desktop bridge: injected into the top frame of every page the shell shows, before the
// page's own scripts.  Everything it does is additive; a page that knows nothing of it keeps
// working.  The build fills in the service's hosts; the shell fills in the window's
// configuration when it builds the window.
(function () {
  'use strict';

  // A second injection into the same document must not install anything twice.
  if (window.__tmDesktop) return;

  // ---- Configuration and page-local state -------------------------------------------------

  const CFG = /*__TM_CONFIG__*/ {};

  const isMacOS = CFG.platform === 'macos';
  let root = document.documentElement;
  const state = {
    zoom: typeof CFG.zoom === 'number' && CFG.zoom !== 0 ? CFG.zoom : 1,
    fullscreen: false,
  };

  // ---- Host classes: the service domain and sign-in hosts of the shell's URL policy -------

  const SERVICE_DOMAIN = '@TM_SERVICE_DOMAIN@';
  const VORREL_HOST = '@TM_VORREL_HOST_VALUE@';
  const AUTH_HOSTS = new Set([@TM_SIGN_IN_HOSTS_JSON@]);
  const SYSTEM_SCHEMES = new Set([@TM_SYSTEM_SCHEMES_JSON@].map((scheme) => scheme + ':'));
  // The scheme of the shell's own pages (the launch and offline page), as a URL's protocol.
  const APP_SCHEME = '@TM_ASSET_SCHEME@:';
  const START_DRAG = 'window_start_drag';

  // One trailing dot (the DNS root) names the same host; a name with more is no host of ours.
  function normalHost(host) {
    const name = String(host == null ? '' : host).toLowerCase();
    return name.endsWith('.') ? name.slice(0, -1) : name;
  }

  function onServiceDomain(name) {
    return name === SERVICE_DOMAIN ||
      (name.length > SERVICE_DOMAIN.length + 1 && name.endsWith('.' + SERVICE_DOMAIN));
  }

  function isAppHost(host) {
    return onServiceDomain(normalHost(host));
  }

  function isAuthHost(host) {
    return AUTH_HOSTS.has(normalHost(host));
  }

  function isSystemScheme(protocol) {
    return SYSTEM_SCHEMES.has(String(protocol).toLowerCase());
  }

  // Which commands the shell takes from the top frame of a page at `url`, as its permission
  // table grants them: 'all' to the service's pages over https on the default port and to the
  // shell's own pages, 'drag' (the window drag alone) to sign-in pages, 'none' to the rest.
  function grantsAt(url) {
    if (url.protocol === APP_SCHEME) return 'all';
    if (url.protocol !== 'https:') return 'none';
    const host = url.hostname;
    if (url.port === '' && (host === SERVICE_DOMAIN || host.endsWith('.' + SERVICE_DOMAIN))) return 'all';
    return isAuthHost(host) ? 'drag' : 'none';
  }

  const granted = grantsAt(location);

  // The bridge sends only what the shell will take: anything else the page does keeps its own
  // course (a link its navigation, a press its default).
  function mayCall(command) {
    return granted === 'all' || (granted === 'drag' && command === START_DRAG);
  }

  // A page of the service itself, not the shell's own page on the service's domain.
  const onService = granted === 'all' && location.protocol === 'https:';
  const isVorrel = onService && location.hostname === VORREL_HOST;

  // ---- The road to the shell --------------------------------------------------------------

  // The channel is looked up at every call: the platform may install it after the bridge ran.
  function invoke(cmd, args) {
    const ipc = window.__shellIpc;
    if (!ipc || typeof ipc.invoke !== 'function') {
      return Promise.reject(new Error('IPC unavailable'));
    }
    try {
      return ipc.invoke(cmd, args == null ? {} : args);
    } catch (error) {
      return Promise.reject(error);
    }
  }

  // ---- Root decoration --------------------------------------------------------------------

  function overlayActive() {
    return Boolean(CFG.overlay) && !state.fullscreen;
  }

  // Window-control measures come in CSS pixels at zoom 1; the page sees them at its zoom.
  function atZoom(measure) {
    return (Number(measure || 0) / state.zoom).toFixed(2) + 'px';
  }

  function applyRoot() {
    // An XML document may have no root element yet when the bridge runs; start() tries again.
    if (!root) return;
    root.setAttribute('data-tm-desktop', CFG.platform == null ? '' : String(CFG.platform));
    if (overlayActive()) {
      root.setAttribute('data-tm-overlay', '');
    } else {
      root.removeAttribute('data-tm-overlay');
    }
    // A root of a plain XML document has no style to carry the measures.
    if (!root.style) return;
    root.style.setProperty('--tm-tl-right', atZoom(CFG.lightsRight));
    root.style.setProperty('--tm-tl-bottom', atZoom(CFG.lightsBottom));
  }

  // ---- Where the window chrome and the page integrations join in --------------------------
  //
  // The chrome adaptation (stylesheet, root repair, title-bar fitting, floating controls,
  // window dragging) and the page integrations (links, print, notifications, badge, last
  // location, section jumps, reachability) add their work to these lists, chrome first, so
  // that each boot and start step runs their parts in the order the bridge relies on.

  // Boot, before the public object exists: observers, capture-phase listeners on document,
  // and the replaced page functions, so that no page script ever sees the originals.
  const onSetUp = [];
  // Boot, right after the root decoration: the chrome stylesheet.
  const onDecorated = [];
  // Boot: the observer of the root element, which the chrome's root repair owns.
  let rootObserver = null;
  // Start, once per document with a body.
  const onStart = [];
  // Start: changes under the body, head changes (the title among them), window resizes.
  const onBodyChange = [];
  const onHeadChange = [];
  const onResize = [];
  // After sync changed the zoom or the full-screen state.
  const onResync = [];
  // Functions the shell calls through the public object besides config and sync.
  const publicMembers = {};

  function runAll(steps, argument) {
    for (const step of steps) step(argument);
  }

  function ignore() {}

  // ---- Window chrome: the page under the overlay title bar --------------------------------
  //
  // Everything here acts only while the root carries "data-tm-overlay": the stylesheet's rules
  // are keyed on it, and the scans and the drag zone test overlayActive() themselves.  Reads
  // of the layout are gathered before the writes that follow them, so that a scan costs the
  // page at most one layout of its own.

  const STYLES = [
    'html[data-tm-overlay] [data-slot="sidebar-container"] [data-slot="sidebar-header"], ' +
      'html[data-tm-overlay] [data-mobile="true"][data-slot="sidebar"] [data-slot="sidebar-header"] ' +
      '{ padding-top: var(--tm-tl-bottom) !important; }',
    'html[data-tm-overlay] [data-tm-titlebar] ' +
      '{ padding-left: max(var(--tm-pl, 0px), calc(var(--tm-tl-right) - var(--tm-left, 0px))) !important; }',
    'html[data-tm-overlay] [data-tm-float] ' +
      '{ translate: var(--tm-fx, 0px) var(--tm-fy, 0px) !important; }',
  ].join('\n');

  const HEADER_TOP_TOLERANCE = 8;
  const MIN_HEADER_WIDTH = 120;
  const CONTENT = 'a, button, input, img, svg, h1, h2, h3, p, span, [role]';
  const CONTENT_NODES = 200;
  const REFIT_INTERVAL = 500;
  const FLOAT_POINTS = [[0.3, 0.45], [0.6, 0.45], [0.9, 0.45], [0.3, 0.9], [0.6, 0.9], [0.9, 0.9]];
  const FLOAT_ANCESTORS = 4;
  const FLOAT_MAX_WIDTH = 200;
  const FLOAT_MAX_HEIGHT = 80;
  const SMALL_CONTROL = 40;
  const FLOAT_MIN_TOP = 2;
  const TITLE_ZONE_TOP = 12;
  const TITLE_ZONE_HEIGHT = 120;
  const STRIP_MARGIN = 6;
  const CORNER_RESCAN = 1000;
  const CLICKABLE = /^(A|BUTTON|INPUT|SELECT|TEXTAREA|LABEL|SUMMARY|OPTION|VIDEO|AUDIO|IFRAME|EMBED|OBJECT)$/;
  const ROLES = /^(button|link|menuitem|menuitemcheckbox|menuitemradio|tab|checkbox|radio|switch|option|combobox|textbox|searchbox|slider|spinbutton|scrollbar|treeitem|gridcell)$/;

  let sheet = null;
  let scanQueued = false;
  // Whether a scan was asked for while the document was hidden.
  let scanWhenShown = false;
  // Whether the queued scan must look at the whole document: a page that changes every frame
  // is otherwise looked at only where its changes could matter (see scanTitlebars and
  // scanFloating).
  let scanEverything = true;
  // Headers not taken up yet, kept between scans: the headers a scan must look at besides
  // those that changes of the page added.  Null when unknown.
  let headerCandidates = null;
  let candidatesBody = null;
  // The topmost elements at the probe points when the floating scan last hit-tested them all,
  // and when that was.
  let cornerTops = null;
  let lastCornerScan = 0;
  // Whether a full look is awaited after a skipped one (see scanFloating).
  let cornerRecheck = false;
  let lastRefit = 0;
  let anyTaken = false;
  let pendingDouble = null;
  let headerObserver = null;

  // The window controls' band in CSS pixels at the current zoom.
  const lightsRight = () => Number(CFG.lightsRight || 0) / state.zoom;
  const lightsBottom = () => Number(CFG.lightsBottom || 0) / state.zoom;
  const lightsMiddle = () => Number(CFG.lightsMiddle || 0) / state.zoom;
  const px = (value) => value.toFixed(2) + 'px';

  // Adopted rather than inserted: the applications' client-side rendering takes the document
  // tree over from the server's markup and must find nothing of ours in it.
  function installStyles() {
    try {
      if (!sheet) {
        sheet = new CSSStyleSheet();
        sheet.replaceSync(STYLES);
      }
      const adopted = document.adoptedStyleSheets;
      if (!adopted.includes(sheet)) document.adoptedStyleSheets = [...adopted, sheet];
    } catch (error) {
      if (document.getElementById('tm-desktop-css')) return;
      const style = document.createElement('style');
      style.id = 'tm-desktop-css';
      style.textContent = STYLES;
      const parent = document.head || document.documentElement;
      if (parent) parent.appendChild(style);
    }
  }

  // A client-side render of the whole document may reset the root's attributes, drop the
  // adopted sheets or put a new root in place.  When nothing is missing this writes nothing,
  // so its own writes wake the root observer at most once more.
  function ensureRoot() {
    const current = document.documentElement;
    if (current && current !== root) {
      root = current;
      if (rootObserver) rootObserver.observe(root, { attributes: true });
    }
    if (!root) return;
    const platform = CFG.platform == null ? '' : String(CFG.platform);
    if (root.getAttribute('data-tm-desktop') !== platform ||
        root.hasAttribute('data-tm-overlay') !== overlayActive() ||
        (root.style && root.style.getPropertyValue('--tm-tl-bottom') === '')) {
      applyRoot();
    }
    installStyles();
  }

  function scan() {
    scanQueued = false;
    ensureRoot();
    refitTitlebars(false);
    scanTitlebars();
    scanFloating();
    scanEverything = false;
  }

  // The scan runs in the animation frame, before the frame is drawn, so that no frame shows a
  // top bar or a pinned control under the window controls.  Its reads lay the page out; the
  // frame's rendering then finds that layout done unless the scan or a later frame callback
  // changed something.  Once per frame at most: triggers up to then join the queued scan.
  // A scan for a change of the body looks only where the change could matter; any other
  // trigger (start, resize, history, sync) has it look at everything.
  // While the document is hidden (its window closed or minimized) nobody sees the corner:
  // scans wait until it shows, and then look at the whole document.
  function queueScan(forBodyChange) {
    if (forBodyChange !== true) scanEverything = true;
    if (scanQueued) return;
    if (document.visibilityState === 'hidden') {
      scanWhenShown = true;
      return;
    }
    scanQueued = true;
    requestAnimationFrame(scan);
  }

  function onVisibilityChange() {
    if (document.visibilityState === 'hidden' || !scanWhenShown) return;
    scanWhenShown = false;
    queueScan();
  }

  function outOfBand(rect) {
    return rect.height <= 0 || rect.top > HEADER_TOP_TOLERANCE || rect.left >= lightsRight();
  }

  // The leftmost visible piece of content in the band's height, over the first nodes only.
  function contentLeft(header) {
    const nodes = header.querySelectorAll(CONTENT);
    const bottom = lightsBottom();
    let left = null;
    for (let i = 0; i < nodes.length && i < CONTENT_NODES; i++) {
      const rect = nodes[i].getBoundingClientRect();
      if (rect.width > 0 && rect.height > 0 && rect.top < bottom && (left === null || rect.left < left)) {
        left = rect.left;
      }
    }
    return left;
  }

  // Fits headers as a batch: all lose the padding, all are measured, then the fitted ones get
  // it back.
  function fitTitlebars(headers) {
    for (const header of headers) header.removeAttribute('data-tm-titlebar');
    if (!overlayActive()) return;
    const right = lightsRight();
    const fitted = [];
    for (const header of headers) {
      if (!header.isConnected) continue;
      const rect = header.getBoundingClientRect();
      if (outOfBand(rect)) continue;
      const left = contentLeft(header);
      if (left === null || left >= right) continue;
      fitted.push([header, getComputedStyle(header).paddingLeft, rect.left]);
    }
    for (const [header, padding, left] of fitted) {
      header.style.setProperty('--tm-pl', padding);
      header.style.setProperty('--tm-left', px(left));
      header.setAttribute('data-tm-titlebar', '');
    }
  }

  function refitTitlebars(force) {
    // Only the bridge marks headers: before it has taken one up there is nothing to refit.
    if (!anyTaken) return;
    const now = Date.now();
    if (!force && now - lastRefit < REFIT_INTERVAL) return;
    lastRefit = now;
    fitTitlebars(Array.from(document.querySelectorAll('[data-tm-tb]')));
  }

  // Headers come into the document only with added nodes: those of a change of the body are
  // noted here, so that a scan for it need not search the whole document.
  function noteAddedHeaders(records) {
    if (headerCandidates === null) return;
    // No scan takes candidates up without the overlay or while the document is hidden: the
    // first scan with it looks at the whole document instead, and nothing is held meanwhile.
    if (!overlayActive() || document.visibilityState === 'hidden') {
      headerCandidates = null;
      return;
    }
    for (const record of records) {
      for (const node of record.addedNodes) {
        if (node.nodeType !== 1) continue;
        if (node.tagName === 'HEADER') headerCandidates.add(node);
        for (const header of node.getElementsByTagName('header')) headerCandidates.add(header);
      }
    }
  }

  function scanTitlebars() {
    if (!overlayActive() || !document.body) return;
    const whole = scanEverything || headerCandidates === null || candidatesBody !== document.body;
    const headers = whole ? document.body.querySelectorAll('header:not([data-tm-tb])') : headerCandidates;
    const right = lightsRight();
    const taken = [];
    const waiting = new Set();
    for (const header of headers) {
      if (!header.isConnected || header.hasAttribute('data-tm-tb')) continue;
      const rect = header.getBoundingClientRect();
      if (outOfBand(rect) || rect.width < MIN_HEADER_WIDTH) {
        // Looked at again by later scans: hidden or scrolled now, it may be a top bar later.
        waiting.add(header);
        continue;
      }
      taken.push(header);
    }
    headerCandidates = waiting;
    candidatesBody = document.body;
    if (taken.length === 0) return;
    anyTaken = true;
    for (const header of taken) header.setAttribute('data-tm-tb', '');
    fitTitlebars(taken);
    if (headerObserver) for (const header of taken) headerObserver.observe(header, { box: 'border-box' });
  }

  // A header that left the document is let go, so that pages that render their header anew
  // do not pile old ones up in the observer.
  function onHeaderResize(entries) {
    const headers = [];
    for (const entry of entries) {
      if (entry.target.isConnected) headers.push(entry.target);
      else headerObserver.unobserve(entry.target);
    }
    if (headers.length) fitTitlebars(headers);
  }

  function floatingBox(element) {
    const control = element.closest ? element.closest('a, button, [role="button"]') : null;
    if (!control) return null;
    let node = control;
    for (let step = 0; step < FLOAT_ANCESTORS && node && node !== document.body && node.nodeType === 1; step++) {
      const position = getComputedStyle(node).position;
      if (position === 'fixed' || position === 'absolute') return node;
      node = node.parentElement;
    }
    return null;
  }

  function scanFloating() {
    if (!overlayActive() || !document.body || typeof document.elementsFromPoint !== 'function') return;
    const right = lightsRight();
    const bottom = lightsBottom();
    // Taking every element at a point costs a hit test of the whole page; the topmost one
    // costs next to nothing.  While the topmost elements at the points stay the same the
    // corner has not changed for the person, and the full hit tests wait, a second at most.
    // A box that came to fit under an unchanged topmost element is missed by a skipped look,
    // so a skipped look always has a full one follow when its second is up, however quiet the
    // page is by then.
    const tops = FLOAT_POINTS.map(([fx, fy]) => document.elementFromPoint(fx * right, fy * bottom));
    const now = Date.now();
    if (!scanEverything && cornerTops && now - lastCornerScan < CORNER_RESCAN &&
        tops.every((top, i) => top === cornerTops[i])) {
      if (!cornerRecheck) {
        cornerRecheck = true;
        requestAnimationFrame(() => awaitCornerLook(lastCornerScan));
      }
      return;
    }
    cornerTops = tops;
    lastCornerScan = now;
    const found = new Set();
    const looked = new Set();
    for (const [fx, fy] of FLOAT_POINTS) {
      for (const element of document.elementsFromPoint(fx * right, fy * bottom)) {
        if (looked.has(element)) continue;
        looked.add(element);
        const box = floatingBox(element);
        if (!box || found.has(box) || box.hasAttribute('data-tm-float')) continue;
        const rect = box.getBoundingClientRect();
        if (rect.width > FLOAT_MAX_WIDTH || rect.height > FLOAT_MAX_HEIGHT || rect.left >= right || rect.top >= bottom) continue;
        found.add(box);
      }
    }
    if (found.size) placeFloats(Array.from(found));
  }

  // Waits frame by frame (not on a timer, which the page may have replaced) until a full look
  // at the corner has come since `since`, or queues one once its second is up.
  function awaitCornerLook(since) {
    if (lastCornerScan !== since) {
      cornerRecheck = false;
    } else if (Date.now() - since >= CORNER_RESCAN) {
      cornerRecheck = false;
      queueScan(true);
    } else {
      requestAnimationFrame(() => awaitCornerLook(since));
    }
  }

  // The box's left edge goes to the band's right end, and a small control's centre onto the
  // controls' middle line, never above the window's top edge.
  function placeFloats(boxes) {
    for (const box of boxes) box.removeAttribute('data-tm-float');
    const right = lightsRight();
    const middle = lightsMiddle();
    const shifts = boxes.map((box) => {
      const rect = box.getBoundingClientRect();
      const x = Math.max(0, right - rect.left);
      const y = rect.height <= SMALL_CONTROL
        ? Math.max(middle - (rect.top + rect.height / 2), FLOAT_MIN_TOP - rect.top)
        : 0;
      return [box, x, y];
    });
    for (const [box, x, y] of shifts) {
      box.style.setProperty('--tm-fx', px(x));
      box.style.setProperty('--tm-fy', px(y));
      box.setAttribute('data-tm-float', '');
    }
  }

  // ---- Window dragging --------------------------------------------------------------------

  function blocksDrag(element) {
    if (CLICKABLE.test(element.tagName)) return true;
    if (element.isContentEditable) return true;
    const role = element.getAttribute('role');
    if (role !== null && ROLES.test(role)) return true;
    const tabindex = element.getAttribute('tabindex');
    if (tabindex !== null && tabindex !== '-1') return true;
    if (element.getAttribute('draggable') === 'true' || element.hasAttribute('data-tm-no-drag')) return true;
    const cursor = getComputedStyle(element).cursor;
    return cursor === 'pointer' || cursor === 'text' || cursor === 'grab' || cursor.endsWith('resize');
  }

  function isTitleZone(element) {
    if (!element.matches('header, [data-slot="sidebar-header"]')) return false;
    const rect = element.getBoundingClientRect();
    return rect.top <= TITLE_ZONE_TOP && rect.height <= TITLE_ZONE_HEIGHT;
  }

  function inDragZone(event) {
    if (!overlayActive()) return false;
    const path = typeof event.composedPath === 'function' ? event.composedPath() : [];
    for (const node of path) {
      if (!node || node.nodeType !== 1 || node === document.documentElement || node === document.body) break;
      if (blocksDrag(node)) return false;
      if (isTitleZone(node)) return true;
    }
    return event.clientY <= lightsBottom() - STRIP_MARGIN;
  }

  function onPress(event) {
    if (event.button !== 0 || !mayCall(START_DRAG) || !inDragZone(event)) return;
    if (event.detail === 2) {
      if (!mayCall('desktop_titlebar_double_click')) return;
      pendingDouble = { x: event.clientX, y: event.clientY };
      event.preventDefault();
      return;
    }
    if (event.detail !== 1) return;
    event.preventDefault();
    invoke(START_DRAG, {}).catch(ignore);
  }

  function onRelease(event) {
    const pending = pendingDouble;
    pendingDouble = null;
    if (pending && event.detail === 2 && event.clientX === pending.x && event.clientY === pending.y) {
      invoke('desktop_titlebar_double_click', {}).catch(ignore);
    }
  }

  onSetUp.push(() => {
    rootObserver = new MutationObserver(ensureRoot);
    if (typeof ResizeObserver === 'function') headerObserver = new ResizeObserver(onHeaderResize);
    document.addEventListener('mousedown', onPress, true);
    document.addEventListener('mouseup', onRelease, true);
    document.addEventListener('visibilitychange', onVisibilityChange);
  });
  onDecorated.push(installStyles);
  onStart.push(queueScan);
  onBodyChange.push((records) => {
    noteAddedHeaders(records);
    queueScan(true);
  });
  onResize.push(queueScan);
  onResync.push(() => {
    refitTitlebars(true);
    placeFloats(Array.from(document.querySelectorAll('[data-tm-float]')));
    queueScan();
  });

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
    } catch (error) {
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
            } catch (error) {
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
            } catch (error) {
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
    } catch (error) {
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
    } catch (error) {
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

  // ---- Public object ----------------------------------------------------------------------

  function sync(next) {
    if (next && typeof next.zoom === 'number') state.zoom = next.zoom;
    if (next && typeof next.fullscreen === 'boolean') state.fullscreen = next.fullscreen;
    applyRoot();
    runAll(onResync);
  }

  // ---- Boot -------------------------------------------------------------------------------

  try {
    Object.defineProperty(window, 'TallowmereDesktop', {
      value: Object.freeze({ version: CFG.version, platform: CFG.platform }),
      enumerable: false,
    });
  } catch (error) {
    // A page that already owns the name keeps it; the rest of the bridge still boots.
  }

  runAll(onSetUp);

  // The configuration names where the window starts (a remembered location or a deep link,
  // which may name a schedule or a person): only pages that may call the shell read it; the
  // rest see the identity the bridge shows every page.
  const shownConfig = granted === 'all' ? CFG : Object.freeze({ platform: CFG.platform, version: CFG.version });
  window.__tmDesktop = Object.freeze(Object.assign({ config: shownConfig }, publicMembers, { sync }));

  applyRoot();
  runAll(onDecorated);
  if (rootObserver && root) rootObserver.observe(root, { attributes: true });

  // A document without a body (an SVG or XML page) is watched from its root instead.
  function start() {
    if (!root && document.documentElement) {
      root = document.documentElement;
      applyRoot();
      if (rootObserver) rootObserver.observe(root, { attributes: true });
    }
    runAll(onStart);
    const content = document.body || root;
    if (content) {
      new MutationObserver((records) => runAll(onBodyChange, records)).observe(content, {
        subtree: true,
        childList: true,
        attributes: true,
        attributeFilter: ['aria-label', 'data-state', 'data-collapsible'],
      });
    }
    // Only the badge reads the head (for the title); a window that has no badge leaves it be.
    if (document.head && onHeadChange.length) {
      new MutationObserver(() => runAll(onHeadChange)).observe(document.head, {
        childList: true,
        characterData: true,
        subtree: true,
      });
    }
    window.addEventListener('resize', () => runAll(onResize));
  }

  if (document.body) {
    start();
  } else {
    document.addEventListener('DOMContentLoaded', start, { once: true });
  }
})();
