// GNOME's compositor, mutter, headless: a Wayland desktop of one virtual monitor that takes a
// user's keys and pointer through mutter's own remote-desktop interface (the helper
// mutter-input.py beside this file), and shows its screen through a screen-cast stream over
// PipeWire (pipewire and wireplumber of its own, a frame of the stream taken with GStreamer).
//
// Mutter alone (without GNOME Shell) says nothing of its windows over the bus, so where a
// window is comes from the screen: `shownArea()` is the part of the screen that differs from
// the empty desktop pictured before any client came.

import { existsSync } from 'node:fs';
import { mkdir, writeFile } from 'node:fs/promises';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { commandSender, helperPointer, onLines, spawnGroup, stopGroup } from './processes.mjs';
import { sleep, waitFor } from './wait.mjs';

const run = promisify(execFile);
const HELPER = fileURLToPath(new URL('./mutter-input.py', import.meta.url));
const SCALER = fileURLToPath(new URL('./mutter-scale.py', import.meta.url));
const PYTHON = '/usr/bin/python3';
const SOCKET = 'tm-wayland-0';

// Key names as xdotool spells them, to X keysyms; a single character is its own keysym.
const KEYSYMS = {
  ctrl: 0xffe3, shift: 0xffe1, alt: 0xffe9, super: 0xffeb,
  escape: 0xff1b, return: 0xff0d, tab: 0xff09, space: 0x20, backspace: 0xff08,
  up: 0xff52, down: 0xff54, left: 0xff51, right: 0xff53, home: 0xff50, end: 0xff57,
  plus: 0x2b, minus: 0x2d, equal: 0x3d, bracketleft: 0x5b, bracketright: 0x5d
};

export function keysym(name) {
  const lower = name.toLowerCase();
  if (lower in KEYSYMS) return KEYSYMS[lower];
  const f = /^f([1-9]|1[0-2])$/.exec(lower);
  if (f) return 0xffbe + Number(f[1]) - 1;
  if ([...name].length === 1) return name.codePointAt(0);
  throw new Error(`no keysym known for "${name}"`);
}

async function exec(cmd, args, env) {
  try {
    const { stdout } = await run(cmd, args, { env, timeout: 20000 });
    return stdout;
  } catch (err) {
    throw new Error(`${cmd} ${args.join(' ')} failed: ${(err.stderr || err.message).trim()}`);
  }
}

// A scale the monitor's mode does not offer (a fractional one where mutter has no
// scale-monitor-framebuffer); `offered`: the scales it does.
export class UnofferedScale extends Error {
  constructor(scale, offered) {
    super(`mutter offers no scale ${scale} for its monitor here (it offers ${offered.join(', ')})`);
    this.offered = offered;
  }
}

// GNOME's settings for mutter as a user who turned fractional scaling on has them, in a key
// file of the test's own (GSETTINGS_BACKEND=keyfile reads $XDG_CONFIG_HOME/glib-2.0/settings).
async function fractionalScalingSettings(env) {
  const folder = path.join(env.XDG_CONFIG_HOME, 'glib-2.0', 'settings');
  await mkdir(folder, { recursive: true });
  await writeFile(path.join(folder, 'keyfile'), "[org/gnome/mutter]\nexperimental-features=['scale-monitor-framebuffer']\n");
  return { GSETTINGS_BACKEND: 'keyfile' };
}

// env: the world's environment (its session bus, XDG directories); dir: the runtime folder
// the compositor's socket and PipeWire's go into; log(line): where the processes' messages go.
// width, height: the monitor's mode in device pixels; at a scale other than 1 the desktop is
// that divided by the scale in logical pixels, and screenshots and pointer positions stay in
// device pixels.
export async function startMutter({ width = 1366, height = 768, scale = 1, env, log = () => {}, dir }) {
  const runtime = dir ?? env.XDG_RUNTIME_DIR;
  const base = { ...env, XDG_RUNTIME_DIR: runtime, ...(scale !== 1 ? await fractionalScalingSettings(env) : {}) };
  delete base.DISPLAY;
  delete base.WAYLAND_DISPLAY;
  const children = [];
  // keepStdout: the caller reads the child's output itself.
  const start = (cmd, args, { keepStdout = false, ...options } = {}) => {
    const child = spawnGroup(cmd, args, { env: base, stdio: ['ignore', 'pipe', 'pipe'], ...options });
    if (!keepStdout) onLines(child.stdout, (line) => log(`${cmd}: ${line}`));
    onLines(child.stderr, (line) => log(`${cmd}: ${line}`));
    children.push(child);
    return child;
  };
  const stop = async () => {
    for (const child of children.splice(0).reverse()) await stopGroup(child);
  };
  const alive = (child, what) => {
    if (child.exitCode !== null || child.signalCode !== null) throw new Error(`${what} exited (its messages are in the compositor's log)`);
  };

  try {
    const pipewire = start('pipewire', []);
    await waitFor(() => (alive(pipewire, 'pipewire'), existsSync(path.join(runtime, 'pipewire-0'))), { what: 'pipewire' });
    start('wireplumber', []);
    const mutter = start('mutter', ['--headless', '--wayland', '--no-x11', '--wayland-display', SOCKET,
      '--virtual-monitor', `${width}x${height}`]);
    const owned = async () => (await exec('gdbus', ['call', '--session', '--dest', 'org.freedesktop.DBus',
      '--object-path', '/org/freedesktop/DBus', '--method', 'org.freedesktop.DBus.NameHasOwner',
      'org.gnome.Mutter.RemoteDesktop'], base)).includes('true');
    await waitFor(async () => (alive(mutter, 'mutter'), existsSync(path.join(runtime, SOCKET)) && (await owned())),
      { timeout: 20000, what: 'mutter to take clients and input' });
    if (scale !== 1) {
      try {
        await run(PYTHON, [SCALER, String(scale)], { env: base, timeout: 20000 });
      } catch (error) {
        if (error.code === 3) throw new UnofferedScale(scale, error.stdout.trim().split(/\s+/));
        throw new Error(`setting the monitor's scale to ${scale} failed: ${(error.stderr || error.message).trim()}`);
      }
    }

    const helper = start(PYTHON, [HELPER], { keepStdout: true, stdio: ['pipe', 'pipe', 'pipe'] });
    const answers = [];
    let node = null;
    onLines(helper.stdout, (line) => {
      if (line.startsWith('ready ')) node = Number(line.slice(6));
      else answers.push(line);
    });
    await waitFor(() => (alive(helper, 'the input helper'), node), { timeout: 20000, what: 'the remote-desktop session' });

    const send = commandSender(helper, answers, () => alive(helper, 'the input helper'));

    const desktop = {
      compositor: 'mutter',
      width,
      height,
      scale,
      env: { WAYLAND_DISPLAY: SOCKET, XDG_RUNTIME_DIR: runtime },
      stop,

      // A picture of the whole screen: one frame of the screen-cast stream.
      async screenshot(file) {
        await exec('gst-launch-1.0', ['-q', 'pipewiresrc', `path=${node}`, 'num-buffers=1', 'always-copy=true',
          '!', 'videoconvert', '!', 'pngenc', '!', 'filesink', `location=${file}`], base);
      },

      // Keys as xdotool spells them ("ctrl+q", "F10"): pressed in order, let go in reverse.
      async key(keys) {
        const syms = keys.split('+').map(keysym);
        for (const sym of syms) await send(`key ${sym} 1`);
        for (const sym of syms.reverse()) await send(`key ${sym} 0`);
        await sleep(100);
      },

      ...helperPointer(send),

      // The button goes down at `from`, `during()` runs with it held (a page asking for a move),
      // the pointer goes to `to` in steps, and the button comes up.
      async drag(from, to, { steps = 10, during } = {}) {
        await desktop.move(from.x, from.y);
        await sleep(100);
        await desktop.button(true);
        let outcome;
        try {
          await sleep(150);
          if (during) outcome = await during();
          await sleep(150);
          for (let step = 1; step <= steps; step++) {
            await desktop.move(from.x + ((to.x - from.x) * step) / steps, from.y + ((to.y - from.y) * step) / steps);
            await sleep(30);
          }
        } finally {
          await desktop.button(false);
        }
        return outcome;
      },

      // The box of the screen that differs from the empty desktop ({ x, y, width, height }),
      // or null when the screen shows nothing but the desktop. `file`: the picture to look at
      // (one is taken when it is not given); `against`: another picture to compare it with
      // than the empty desktop (what a key or click added to the screen).
      async shownArea(file, { against = empty } = {}) {
        if (!file) {
          file = path.join(runtime, 'shown.png');
          await desktop.screenshot(file);
        }
        // Without alpha: ImageMagick 7 keeps the stream's alpha channel through the difference,
        // where 6 drops it, and an opaque alpha would count as a difference everywhere.
        const out = await exec('convert', [against, file, '-alpha', 'off', '-compose', 'difference', '-composite', '-colorspace', 'gray',
          '-threshold', '15%', '-bordercolor', 'black', '-border', '1', '-format', '%[fx:maxima] %@', 'info:'], base);
        // A black border, so that the box is what differs whatever the corners show.
        const [max, box] = out.trim().split(' ');
        if (Number(max) === 0) return null;
        const m = /^(\d+)x(\d+)\+(\d+)\+(\d+)$/.exec(box);
        return m && { width: Number(m[1]), height: Number(m[2]), x: Number(m[3]) - 1, y: Number(m[4]) - 1 };
      },

      // The colour of one pixel of a picture, as ImageMagick names it.
      async pixel(file, x, y) {
        return (await exec('convert', [file, '-alpha', 'off', '-format', `%[pixel:p{${x},${y}}]`, 'info:'], base)).trim();
      }
    };

    // Mutter makes its virtual keyboard and pointer at their first event, and the first key
    // to a client goes missing: a Shift and a move before any client comes.
    await desktop.key('shift');
    await desktop.move(width - 1, height - 1);

    // The empty desktop, for shownArea to compare with.
    const empty = path.join(runtime, 'empty-desktop.png');
    await desktop.screenshot(empty);
    return desktop;
  } catch (error) {
    await stop();
    throw error;
  }
}
