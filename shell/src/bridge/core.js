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
    // The controls' bands at zoom 1: where the left one ends, and how wide the right one is.
    // The desktop may lay the controls out anew while the page runs (sync).
    lightsRight: Number(CFG.lightsRight || 0),
    lightsLeft: Number(CFG.lightsLeft || 0),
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
    root.style.setProperty('--tm-tl-right', atZoom(state.lightsRight));
    root.style.setProperty('--tm-tr-left', atZoom(state.lightsLeft));
    root.style.setProperty('--tm-tl-bottom', atZoom(CFG.lightsBottom));
  }

  // ---- Where the window chrome and the page integrations join in --------------------------
  //
  // The chrome adaptation (stylesheet, root repair, title-bar fitting, floating controls,
  // window dragging) and the page integrations (links, print, notifications, badge, last
  // location, section jumps, reachability) add their work to these lists, chrome first, so
  // that each boot and start step runs their parts in the order the bridge relies on.  Each
  // is a file of its own (window_chrome.js, page_integrations.js), written as the body of this
  // function: the build joins them in at the end of this section, in that order.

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

  /*__TM_BRIDGE_PARTS__*/

  // ---- Public object ----------------------------------------------------------------------

  function sync(next) {
    if (next && typeof next.zoom === 'number') state.zoom = next.zoom;
    if (next && typeof next.fullscreen === 'boolean') state.fullscreen = next.fullscreen;
    if (next && typeof next.lightsRight === 'number') state.lightsRight = next.lightsRight;
    if (next && typeof next.lightsLeft === 'number') state.lightsLeft = next.lightsLeft;
    applyRoot();
    runAll(onResync);
  }

  // ---- Boot -------------------------------------------------------------------------------

  try {
    Object.defineProperty(window, 'TallowmereDesktop', {
      value: Object.freeze({ version: CFG.version, platform: CFG.platform }),
      enumerable: false,
    });
  } catch {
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
