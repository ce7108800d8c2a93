// The virtual desktop (Xvfb and openbox) and what a user can see and do on it: windows of a
// process, their titles, map state, geometry and window-manager state, screenshots, keys,
// close, resize and maximize requests through the window manager.

import { spawn, execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { existsSync } from 'node:fs';
import { waitFor } from './wait.mjs';
import { stopGroup } from './processes.mjs';

const run = promisify(execFile);

// Starts Xvfb on a free display number from 50 up (low numbers are left to people and tools
// that assume them), then openbox on it, and waits until the window manager has announced
// itself on the root window.
export async function startDesktop({ width = 1920, height = 1080, log = () => {} } = {}) {
  let xvfb;
  let display;
  for (let n = 50; n < 200 && !display; n++) {
    if (existsSync(`/tmp/.X${n}-lock`) || existsSync(`/tmp/.X11-unix/X${n}`)) continue;
    xvfb = spawn(
      'Xvfb',
      [`:${n}`, '-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp', '-noreset'],
      { stdio: ['ignore', 'ignore', 'pipe', 'pipe'], detached: true }
    );
    let stderr = '';
    xvfb.stderr.on('data', (d) => (stderr += d));
    display = await new Promise((resolve) => {
      let text = '';
      const timer = setTimeout(() => resolve(null), 15000);
      xvfb.stdio[3].on('data', (d) => {
        text += d;
        if (text.includes('\n')) {
          clearTimeout(timer);
          resolve(`:${text.trim()}`);
        }
      });
      xvfb.once('exit', () => {
        clearTimeout(timer);
        resolve(null);
      });
    });
    if (!display) {
      log(`Xvfb :${n}: ${stderr}`);
      stopGroup(xvfb);
    }
  }
  if (!display) throw new Error('could not start Xvfb on any display from :50 to :199');
  const openbox = spawn('openbox', ['--sm-disable'], {
    env: { ...process.env, DISPLAY: display },
    stdio: ['ignore', 'ignore', 'pipe'],
    detached: true
  });
  openbox.stderr.on('data', (d) => log(`openbox: ${d}`));
  const x = new X11(display);
  await waitFor(async () => /window id/.test(await x.rootProperty('_NET_SUPPORTING_WM_CHECK')), {
    timeout: 15000,
    what: 'openbox to manage the display'
  });
  // The window manager goes first, so it does not complain about losing its display.
  const stop = async () => {
    await stopGroup(openbox);
    await stopGroup(xvfb);
  };
  return { display, xvfbPid: xvfb.pid, openboxPid: openbox.pid, stop, x };
}

// xprop prints non-ASCII bytes of UTF-8 strings as octal escapes; turn them back into text.
function decodeXpropString(quoted) {
  const bytes = [];
  for (let i = 0; i < quoted.length; i++) {
    const c = quoted[i];
    if (c === '\\' && /^[0-7]{3}$/.test(quoted.slice(i + 1, i + 4))) {
      bytes.push(parseInt(quoted.slice(i + 1, i + 4), 8));
      i += 3;
    } else if (c === '\\' && i + 1 < quoted.length) {
      bytes.push(quoted.charCodeAt(++i));
    } else {
      for (const b of Buffer.from(c, 'utf8')) bytes.push(b);
    }
  }
  return Buffer.from(bytes).toString('utf8');
}

export class X11 {
  constructor(display) {
    this.display = display;
    this.env = { ...process.env, DISPLAY: display, LANG: 'C', LC_ALL: 'C' };
  }

  async exec(cmd, args, { allowFail = false } = {}) {
    try {
      const { stdout } = await run(cmd, args, { env: this.env, timeout: 15000 });
      return stdout;
    } catch (err) {
      if (allowFail) return err.stdout || '';
      throw new Error(`${cmd} ${args.join(' ')} failed: ${(err.stderr || err.message).trim()}`);
    }
  }

  rootProperty(name) {
    return this.exec('xprop', ['-root', name], { allowFail: true });
  }

  // The top-level windows of the display with their WM_CLASS and geometry, in one request.
  async topLevels() {
    const out = await this.exec('xwininfo', ['-root', '-tree'], { allowFail: true });
    const windows = [];
    const line = /^\s+(0x[0-9a-f]+) (?:".*"|\(has no name\)): \((.*?)\)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)/gm;
    for (const m of out.matchAll(line)) {
      const classes = [...m[2].matchAll(/"([^"]*)"/g)].map((c) => c[1]);
      windows.push({ id: Number(m[1]), wmClass: classes, width: Number(m[3]), height: Number(m[4]) });
    }
    return windows;
  }

  async info(id) {
    const out = await this.exec('xwininfo', id === 'root' ? ['-root'] : ['-id', String(id)]);
    const num = (label) => Number((new RegExp(`${label}:\\s+(-?\\d+)`).exec(out) || [])[1]);
    const mapState = (/Map State:\s+(\w+)/.exec(out) || [])[1];
    return {
      id,
      x: num('Absolute upper-left X'),
      y: num('Absolute upper-left Y'),
      width: num('Width'),
      height: num('Height'),
      mapState,
      viewable: mapState === 'IsViewable'
    };
  }

  async title(id) {
    const out = await this.exec('xprop', ['-id', String(id), '_NET_WM_NAME'], { allowFail: true });
    const m = /= "(.*)"\s*$/s.exec(out);
    if (m) return decodeXpropString(m[1]);
    const legacy = await this.exec('xprop', ['-id', String(id), 'WM_NAME'], { allowFail: true });
    const l = /= "(.*)"\s*$/s.exec(legacy);
    return l ? decodeXpropString(l[1]) : null;
  }

  // The _NET_WM_STATE atoms the window manager set on a window, e.g. "_NET_WM_STATE_MAXIMIZED_VERT".
  async wmState(id) {
    const out = await this.exec('xprop', ['-id', String(id), '_NET_WM_STATE'], { allowFail: true });
    return (out.split('=')[1] || '').split(',').map((s) => s.trim()).filter(Boolean);
  }

  async activeWindow() {
    const out = await this.rootProperty('_NET_ACTIVE_WINDOW');
    const m = /window id # (0x[0-9a-f]+)/i.exec(out);
    return m ? Number(m[1]) : null;
  }

  // An application's windows, told by their WM_CLASS (GTK takes it from the program name).
  // GTK 4 sets no _NET_WM_PID, so the process id cannot pick them out; each test runs its
  // applications alone on the display instead. Tiny windows (GTK's client leader, input
  // helpers) are passed over.
  async appWindows(wmClass) {
    const found = [];
    for (const w of await this.topLevels()) {
      if (!w.wmClass.includes(wmClass) || w.width < 200 || w.height < 150) continue;
      try {
        found.push({ ...(await this.info(w.id)), wmClass: w.wmClass, title: await this.title(w.id) });
      } catch {
        // the window went away between listing and asking
      }
    }
    return found;
  }

  // The application's one window; more than one is an error worth a clear message.
  async appWindow(wmClass) {
    const windows = await this.appWindows(wmClass);
    if (windows.length > 1) {
      throw new Error(`${windows.length} windows of class ${wmClass}: ${windows.map((w) => `"${w.title}" ${w.mapState}`).join(', ')}`);
    }
    return windows[0] || null;
  }

  screenshot(id, file) {
    return this.exec('import', ['-window', String(id), file]);
  }

  async activate(id) {
    await this.exec('xdotool', ['windowactivate', '--sync', String(id)], { allowFail: true });
  }

  // Keys go through XTEST to the focused window, as a user's typing would.
  async key(id, keys) {
    await this.activate(id);
    await waitFor(async () => (await this.activeWindow()) === id, { timeout: 5000, what: `window ${id} to take focus` });
    await this.exec('xdotool', ['key', '--clearmodifiers', keys]);
  }

  // The window manager's close (WM_DELETE_WINDOW), as the title-bar close button sends it.
  close(id) {
    return this.exec('wmctrl', ['-i', '-c', `0x${id.toString(16)}`]);
  }

  resize(id, width, height) {
    return this.exec('xdotool', ['windowsize', String(id), String(width), String(height)]);
  }

  maximize(id) {
    return this.exec('wmctrl', ['-i', '-r', `0x${id.toString(16)}`, '-b', 'add,maximized_vert,maximized_horz']);
  }

  minimize(id) {
    return this.exec('xdotool', ['windowminimize', String(id)]);
  }
}
