// Weston (Debian 12's weston 10) as a headless Wayland desktop of a test's own: the headless
// back-end with the pixman renderer, and Weston's desktop shell with its 32 px panel at the top,
// as a user of Weston has it.  Weston has no input injection: nothing here clicks or types.
//
// Ways to look, both through Weston's debug protocol (`--debug`):
// - windows(): the compositor's own scene graph (`weston-debug scene-graph`), each top-level
//   window's surface and, where the client declares one, its opaque region, which for a GTK
//   window is the window itself without its shadow;
// - screenshot(file): the whole output (`weston-screenshooter`), in pixels.

import { execFile } from 'node:child_process';
import { copyFile, mkdtemp, readdir, rm, writeFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';
import { spawnGroup, stopGroup, onLines } from './processes.mjs';
import { waitFor } from './wait.mjs';

const run = promisify(execFile);

// No idle lock, no animations (a window fading in would be half drawn in a screenshot).
const WESTON_INI = `[core]
idle-time=0

[shell]
panel-position=top
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
`;

const box = (x1, y1, x2, y2) => ({ x: x1, y: y1, width: x2 - x1, height: y2 - y1 });

// The scene graph as weston 10 prints it: outputs (position in logical pixels, scale), then
// layers of views; a top-level view reads
//   View 0 (role xdg_toplevel, PID 123, surface ID 7, top-level window 'Title' of app, 0x...):
//           position: (0, 32) -> (1388, 829)
//           [opaque: (14, 44) -> (1374, 812)]
export function parseSceneGraph(text) {
  const outputs = [];
  const views = [];
  let current = null;
  for (const line of text.split('\n')) {
    let m;
    if ((m = /^Output \d+ \((.*)\):/.exec(line))) {
      current = { kind: 'output', name: m[1] };
      outputs.push(current);
    } else if ((m = /^\s*View \d+ \(role ([^,]*), PID (\d+), surface ID \d+, (.*), 0x[0-9a-f]+\):/.exec(line))) {
      current = { kind: 'view', role: m[1], pid: Number(m[2]), description: m[3] };
      const title = /^top-level window '(.*)' of (.*)$/.exec(m[3]);
      if (title) {
        current.title = title[1];
        current.app = title[2];
      }
      views.push(current);
    } else if (current && (m = /^\s*position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)/.exec(line))) {
      current.area = box(...m.slice(1, 5).map(Number));
    } else if (current && (m = /^\s*\[opaque: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)\]/.exec(line))) {
      current.opaque = box(...m.slice(1, 5).map(Number));
    } else if (current?.kind === 'output' && (m = /^\s*scale: (\d+)/.exec(line))) {
      current.scale = Number(m[1]);
    }
  }
  return { outputs, views };
}

// width, height: the desktop's size in logical pixels; at scale S the output's mode (and a
// screenshot) is S times that in each direction.  env: the environment the compositor and its clients get
// (XDG_RUNTIME_DIR is set to `dir`, a folder of the test's own, where the socket goes).
export async function startWeston({ width = 1366, height = 768, scale = 1, env = process.env, log = () => {}, dir }) {
  if (!dir) throw new Error('startWeston needs a folder for its socket (dir)');
  const socket = 'wayland-tm';
  const config = path.join(dir, 'weston.ini');
  await writeFile(config, WESTON_INI);
  const westonEnv = { ...env, XDG_RUNTIME_DIR: dir, XDG_CONFIG_HOME: dir };
  delete westonEnv.DISPLAY;
  delete westonEnv.WAYLAND_DISPLAY;
  const child = spawnGroup(
    'weston',
    [
      '--backend=headless-backend.so',
      '--use-pixman',
      `--width=${width}`,
      `--height=${height}`,
      `--scale=${scale}`,
      `--socket=${socket}`,
      `--config=${config}`,
      '--idle-time=0',
      '--debug'
    ],
    { env: westonEnv, stdio: ['ignore', 'pipe', 'pipe'] }
  );
  onLines(child.stdout, (line) => log(`weston: ${line}`));
  onLines(child.stderr, (line) => log(`weston: ${line}`));
  const clientEnv = { XDG_RUNTIME_DIR: dir, WAYLAND_DISPLAY: socket };
  const tool = async (command, args, options = {}) =>
    (await run(command, args, { env: { ...westonEnv, ...clientEnv }, timeout: 15000, ...options })).stdout;

  const sceneGraph = async () => parseSceneGraph(await tool('weston-debug', ['scene-graph']));
  const stop = () => stopGroup(child);
  try {
    await waitFor(
      async () => {
        if (child.exitCode !== null) throw new Error(`weston exited with ${child.exitCode}`);
        if (!existsSync(path.join(dir, socket))) return false;
        return (await sceneGraph()).views.some((v) => /^panel for output/.test(v.description));
      },
      { timeout: 20000, what: 'weston and its panel' }
    );
  } catch (error) {
    await stop();
    throw error;
  }

  return {
    compositor: 'weston',
    env: clientEnv,
    width,
    height,
    scale,
    stop,
    sceneGraph,
    // The desktop in logical pixels (the output's position and size as the scene graph has it)
    // and the panel's box.
    async screen() {
      const { outputs, views } = await sceneGraph();
      const panel = views.find((v) => /^panel for output/.test(v.description));
      return { output: outputs[0]?.area ?? null, scale: outputs[0]?.scale ?? null, panel: panel?.area ?? null };
    },
    // Top-level windows as the compositor has them, in logical pixels: `area` the whole surface
    // (shadow included), `window` the window itself (its opaque region where it has one).
    async windows() {
      return (await sceneGraph()).views
        .filter((v) => v.role === 'xdg_toplevel')
        .map((v) => ({ ...v, window: v.opaque ?? v.area }));
    },
    // Follows the compositor's timeline (`weston-debug timeline`) as it happens: `onEvent` gets
    // each of its JSON records (surfaces and outputs as they are first named, then events such
    // as a surface's commits, stamped with the compositor's presentation clock). Resolves with a
    // function that stops following.
    async followTimeline(onEvent) {
      const follower = spawnGroup('weston-debug', ['timeline'], { env: { ...westonEnv, ...clientEnv }, stdio: ['ignore', 'pipe', 'ignore'] });
      onLines(follower.stdout, (line) => {
        let record;
        try {
          record = JSON.parse(line);
        } catch {
          return; // the stream is JSON records only; a torn last line at the stop is passed over
        }
        onEvent(record);
      });
      return () => stopGroup(follower);
    },
    // The whole output, in device pixels, as a PNG file.
    async screenshot(file) {
      const scratch = await mkdtemp(path.join(dir, 'shot-'));
      try {
        await tool('weston-screenshooter', [], { cwd: scratch });
        const [shot] = (await readdir(scratch)).filter((f) => f.endsWith('.png'));
        if (!shot) throw new Error('weston-screenshooter wrote no picture');
        // A copy: the runtime folder and the picture's place may be on different file systems
        // (a tmpfs /tmp), which a rename cannot cross; the scratch folder goes below anyway.
        await copyFile(path.join(scratch, shot), file);
        return file;
      } finally {
        await rm(scratch, { recursive: true, force: true });
      }
    }
  };
}
