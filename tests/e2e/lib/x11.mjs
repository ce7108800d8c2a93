// The virtual desktop (Xvfb and openbox) and what a user can see and do on it: windows of a
// process, their titles, map state, geometry and window-manager state, screenshots, keys,
// close, resize and maximize requests through the window manager.

import { spawn, execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { existsSync } from 'node:fs';
import { waitFor } from './wait.mjs';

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
      stopChild(xvfb);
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
    await stopChild(openbox);
    await stopChild(xvfb);
  };
  return { display, xvfbPid: xvfb.pid, openboxPid: openbox.pid, stop, x };
}

async function stopChild(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  try {
    process.kill(-child.pid, 'SIGTERM');
  } catch {
    return;
  }
  await Promise.race([exited, new Promise((r) => setTimeout(r, 3000))]);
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

  // Every X window that carries the process id (mapped or not).
  async windowsOfPid(pid) {
    const out = await this.exec('xdotool', ['search', '--pid', String(pid)], { allowFail: true });
    return out.split('\n').filter(Boolean).map(Number);
  }

  // Geometry and map state of a window, or of the screen for id "root".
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

  // A process's application window: the largest of its windows that has a title. GTK also
  // makes a tiny client-leader window per process, which this passes over.
  async appWindow(pid) {
    let best = null;
    for (const id of await this.windowsOfPid(pid)) {
      let info;
      try {
        info = await this.info(id);
      } catch {
        continue; // the window went away between listing and asking
      }
      if (info.width < 200 || info.height < 150) continue;
      const title = await this.title(id);
      if (title === null) continue;
      if (!best || info.width * info.height > best.width * best.height) best = { ...info, title };
    }
    return best;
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
