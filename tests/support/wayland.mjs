// A headless Wayland desktop of a test's own, from the compositor it names; each compositor has
// its own module.  What every one gives: { compositor, env (WAYLAND_DISPLAY, XDG_RUNTIME_DIR),
// stop() }, and the ways to look and act that compositor has (see its module).

import { startKWin } from './kwin.mjs';
import { startMutter } from './mutter.mjs';
import { startWeston } from './weston.mjs';

const COMPOSITORS = {
  kwin: startKWin,
  mutter: startMutter,
  weston: startWeston
};

export async function startWaylandDesktop({ compositor, width, height, scale = 1, env = process.env, log = () => {}, dir }) {
  const start = COMPOSITORS[compositor];
  if (!start) throw new Error(`no Wayland compositor "${compositor}" in the harness (${Object.keys(COMPOSITORS).join(', ')})`);
  return start({ width, height, scale, env, log, dir });
}
