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
  const SYSTEM_SCHEMES = /^(mailto|tel|sms|webcal|webcals|facetime|facetime-audio|maps):$/;

  function normalHost(host) {
    const name = String(host == null ? '' : host).toLowerCase();
    return name.endsWith('.') ? name.slice(0, -1) : name;
  }

  function isAppHost(host) {
    const name = normalHost(host);
    return name === SERVICE_DOMAIN || name.endsWith('.' + SERVICE_DOMAIN);
  }

  function isAuthHost(host) {
    return AUTH_HOSTS.has(normalHost(host));
  }

  const isVorrel = location.hostname === VORREL_HOST;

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

  function runAll(steps) {
    for (const step of steps) step();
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

  window.__tmDesktop = Object.freeze(Object.assign({ config: CFG }, publicMembers, { sync }));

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
      new MutationObserver(() => runAll(onBodyChange)).observe(content, {
        subtree: true,
        childList: true,
        attributes: true,
        attributeFilter: ['aria-label', 'data-state', 'data-collapsible'],
      });
    }
    if (document.head) {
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
