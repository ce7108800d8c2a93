// A headless Wayland desktop of a test's own, one module per compositor: each start gives
// { compositor, env (WAYLAND_DISPLAY, XDG_RUNTIME_DIR), stop() } and the ways to look and act
// that compositor allows (screenshot(file), key(keys), click(x, y), drag(...), shownArea()).

export async function startWaylandDesktop({ compositor, ...options }) {
  switch (compositor) {
    case 'mutter':
      return (await import('./mutter.mjs')).startMutter(options);
    case 'weston':
      return (await import('./weston.mjs')).startWeston(options);
    default:
      throw new Error(`no Wayland compositor "${compositor}" in the harness`);
  }
}
