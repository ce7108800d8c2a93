// What a user can see and do on an X display: windows of a program, their titles, map state,
// geometry and window-manager state, screenshots, keys, close, resize and maximize requests
// through the window manager.

import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { waitFor } from './wait.mjs';

const run = promisify(execFile);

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
