  // ---- Window chrome: the page under the overlay title bar --------------------------------
  //
  // Everything here acts only while the root carries "data-tm-overlay": the stylesheet's rules
  // are keyed on it, and the scans and the drag zone test overlayActive() themselves.  Reads
  // of the layout are gathered before the writes that follow them, so that a scan costs the
  // page at most one layout of its own.

  const STYLES = [
    'html[data-tm-overlay] [data-tm-under-band] ' +
      '{ padding-top: var(--tm-tl-bottom) !important; }',
    'html[data-tm-overlay] [data-tm-titlebar] ' +
      '{ padding-left: max(var(--tm-pl, 0px), calc(var(--tm-tl-right) - var(--tm-left, 0px))) !important; }',
    'html[data-tm-overlay] [data-tm-titlebar-end] ' +
      '{ padding-right: max(var(--tm-pr, 0px), calc(var(--tm-tr-left) - var(--tm-right, 0px))) !important; }',
    // A top bar lower than the bands (the page zoomed out) grows to their height, and what
    // follows it in the page's flow moves down with it.
    'html[data-tm-overlay] [data-tm-titlebar], html[data-tm-overlay] [data-tm-titlebar-end] ' +
      '{ min-height: var(--tm-tl-bottom) !important; box-sizing: border-box; }',
    'html[data-tm-overlay] [data-tm-float] ' +
      '{ translate: var(--tm-fx, 0px) var(--tm-fy, 0px) !important; }',
  ].join('\n');

  const SIDEBAR_HEADERS = '[data-slot="sidebar-container"] [data-slot="sidebar-header"], ' +
    '[data-mobile="true"][data-slot="sidebar"] [data-slot="sidebar-header"]';
  const HEADER_TOP_TOLERANCE = 8;
  const MIN_HEADER_WIDTH = 120;
  const CONTENT = 'a, button, input, img, svg, h1, h2, h3, h4, p, span, strong, b, em, label, [role]';
  const CONTENT_NODES = 200;
  const REFIT_INTERVAL = 500;
  const FLOAT_POINTS = [[0.1, 0.45], [0.3, 0.45], [0.6, 0.45], [0.9, 0.45], [0.1, 0.9], [0.3, 0.9], [0.6, 0.9], [0.9, 0.9]];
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
  // Whether the next scan refits every fitted header at once: the page's own motion ended.
  let refitWanted = false;

  // The window controls' bands in CSS pixels at the current zoom: the left band's right end,
  // the right band's left end (from the left edge, as the page measures), and their height.
  const lightsRight = () => state.lightsRight / state.zoom;
  const lightsLeft = () => window.innerWidth - state.lightsLeft / state.zoom;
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
    } catch {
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
    refitTitlebars(refitWanted);
    refitWanted = false;
    scanTitlebars();
    markSidebarHeaders();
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
    return rect.height <= 0 || rect.top > HEADER_TOP_TOLERANCE ||
      (rect.left >= lightsRight() && rect.right <= lightsLeft());
  }

  // The leftmost and rightmost edges of visible content in the bands' height, over the first
  // nodes only; null for both where there is none.
  function contentEdges(header) {
    const nodes = header.querySelectorAll(CONTENT);
    const bottom = lightsBottom();
    let left = null;
    let right = null;
    for (let i = 0; i < nodes.length && i < CONTENT_NODES; i++) {
      const rect = nodes[i].getBoundingClientRect();
      if (rect.width <= 0 || rect.height <= 0 || rect.top >= bottom) continue;
      if (left === null || rect.left < left) left = rect.left;
      if (right === null || rect.right > right) right = rect.right;
    }
    return { left, right };
  }

  // A sidebar's header moves down only where a band lies over it: a sidebar on the side
  // without controls keeps its first row at the top.
  function markSidebarHeaders() {
    if (!overlayActive() || !document.body) return;
    const headers = document.body.querySelectorAll(SIDEBAR_HEADERS);
    const covered = [];
    for (const header of headers) {
      const rect = header.getBoundingClientRect();
      covered.push(rect.width > 0 && rect.top <= HEADER_TOP_TOLERANCE &&
        (rect.left < lightsRight() || rect.right > lightsLeft()));
    }
    headers.forEach((header, i) => {
      if (covered[i] !== header.hasAttribute('data-tm-under-band')) {
        header.toggleAttribute('data-tm-under-band', covered[i]);
      }
    });
  }

  // Fits headers as a batch: all lose the padding, all are measured, then the fitted ones get
  // it back.
  function fitTitlebars(headers) {
    for (const header of headers) {
      header.removeAttribute('data-tm-titlebar');
      header.removeAttribute('data-tm-titlebar-end');
    }
    if (!overlayActive()) return;
    const leftEnd = lightsRight();
    const rightStart = lightsLeft();
    const fitted = [];
    for (const header of headers) {
      if (!header.isConnected) continue;
      const rect = header.getBoundingClientRect();
      if (outOfBand(rect)) continue;
      const { left, right } = contentEdges(header);
      if (left === null) continue;
      const atLeft = left < leftEnd;
      const atRight = right > rightStart;
      if (!atLeft && !atRight) continue;
      const style = getComputedStyle(header);
      fitted.push({ header, atLeft, atRight, style: [style.paddingLeft, style.paddingRight], rect });
    }
    for (const { header, atLeft, atRight, style, rect } of fitted) {
      if (atLeft) {
        header.style.setProperty('--tm-pl', style[0]);
        header.style.setProperty('--tm-left', px(rect.left));
        header.setAttribute('data-tm-titlebar', '');
      }
      if (atRight) {
        header.style.setProperty('--tm-pr', style[1]);
        header.style.setProperty('--tm-right', px(window.innerWidth - rect.right));
        header.setAttribute('data-tm-titlebar-end', '');
      }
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
    const points = probePoints();
    // Taking every element at a point costs a hit test of the whole page; the topmost one
    // costs next to nothing.  While the topmost elements at the points stay the same the
    // corner has not changed for the person, and the full hit tests wait, a second at most.
    // A box that came to fit under an unchanged topmost element is missed by a skipped look,
    // so a skipped look always has a full one follow when its second is up, however quiet the
    // page is by then.
    const tops = points.map(([x, y]) => document.elementFromPoint(x, y));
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
    const bottom = lightsBottom();
    for (const [x, y] of points) {
      for (const element of document.elementsFromPoint(x, y)) {
        if (looked.has(element)) continue;
        looked.add(element);
        const box = floatingBox(element);
        if (!box || found.has(box) || box.hasAttribute('data-tm-float')) continue;
        const rect = box.getBoundingClientRect();
        if (rect.width > FLOAT_MAX_WIDTH || rect.height > FLOAT_MAX_HEIGHT || rect.top >= bottom) continue;
        if (rect.left >= lightsRight() && rect.right <= lightsLeft()) continue;
        found.add(box);
      }
    }
    if (found.size) placeFloats(Array.from(found));
  }

  // The points looked at in each band that has buttons, mirrored in the right one.
  function probePoints() {
    const bottom = lightsBottom();
    const width = state.lightsLeft / state.zoom;
    const points = [];
    for (const [fx, fy] of FLOAT_POINTS) {
      if (state.lightsRight > 0) points.push([fx * lightsRight(), fy * bottom]);
      if (width > 0) points.push([window.innerWidth - fx * width, fy * bottom]);
    }
    return points;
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

  // A box under the left band has its left edge go to the band's right end, one under the
  // right band its right edge to that band's left end; a small control's centre goes onto the
  // controls' middle line, never above the window's top edge.
  function placeFloats(boxes) {
    for (const box of boxes) box.removeAttribute('data-tm-float');
    const leftEnd = lightsRight();
    const rightStart = lightsLeft();
    const middle = lightsMiddle();
    const shifts = boxes.map((box) => {
      const rect = box.getBoundingClientRect();
      const x = rect.left < leftEnd ? Math.max(0, leftEnd - rect.left) : Math.min(0, rightStart - rect.right);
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

  // A sidebar that collapses or a header that slides in settles after its transition: what
  // the scan at its start found is refitted once it has.
  function onMotionEnd(event) {
    if (!overlayActive() || event.target === document.documentElement) return;
    refitWanted = true;
    queueScan();
  }

  onSetUp.push(() => {
    rootObserver = new MutationObserver(ensureRoot);
    document.addEventListener('transitionend', onMotionEnd, true);
    document.addEventListener('animationend', onMotionEnd, true);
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
