// A small W3C WebDriver client over fetch, enough for these tests: one WebKitWebDriver
// process, one MiniBrowser session on the WebKitGTK 6.0 engine that the shell embeds.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';

export const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkitgtk-6.0/MiniBrowser';
const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';

export async function freePort() {
  const server = net.createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

export class WebDriver {
  constructor(driver, base, sessionId) {
    this.driver = driver;
    this.base = base;
    this.sessionId = sessionId;
  }

  // env: extra environment for the driver and the browser it launches (proxy, XDG dirs).
  static async start({ env = {} } = {}) {
    if (!process.env.DISPLAY) throw new Error('DISPLAY is not set: the WebKit engine needs a display (tests/web/run.sh starts one)');
    const port = await freePort();
    const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
      env: { ...process.env, ...env },
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    let stderr = '';
    driver.stderr.on('data', (chunk) => { stderr += chunk; });
    const base = `http://127.0.0.1:${port}`;
    const spawnError = new Promise((_, reject) => driver.once('error', reject));
    for (let tries = 0; ; tries++) {
      try {
        const status = await Promise.race([fetch(`${base}/status`).then((r) => r.json()), spawnError]);
        if (status.value && status.value.ready) break;
      } catch (error) {
        if (tries > 100 || error.code === 'ENOENT') {
          driver.kill();
          throw new Error(`WebKitWebDriver did not start: ${error.message}\n${stderr}`);
        }
      }
      await sleep(50);
    }
    const created = await call(base, 'POST', '/session', {
      capabilities: {
        alwaysMatch: {
          acceptInsecureCerts: true,
          'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] },
        },
      },
    });
    const session = new WebDriver(driver, base, created.sessionId);
    // The engine times page scripts with the page's own setTimeout; an hour keeps those timers
    // clear of the fake clock, which leaves anything that long to the real one.
    await session.request('POST', '/timeouts', { script: 3600000 });
    return session;
  }

  request(method, path, body) {
    return call(this.base, method, `/session/${this.sessionId}${path}`, body);
  }

  navigate(url) {
    return this.request('POST', '/url', { url });
  }

  currentUrl() {
    return this.request('GET', '/url');
  }

  // Runs `body` as a function body in the page; its arguments are `args`.
  execute(body, ...args) {
    return this.request('POST', '/execute/sync', { script: body, args });
  }

  // Runs `body` as an async function body in the page, `arguments` being `args`, and gives
  // the value it resolves to.
  executeAsync(body, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      (async function () { ${body} }).apply(null, Array.prototype.slice.call(arguments, 0, -1))
        .then((value) => done({ value }), (error) => done({ error: String(error && error.message || error) }));`;
    return this.request('POST', '/execute/async', { script, args }).then((result) => {
      if (result && 'error' in result) throw new Error(`page script failed: ${result.error}`);
      return result.value;
    });
  }

  async find(css) {
    const element = await this.request('POST', '/element', { using: 'css selector', value: css });
    return element[ELEMENT_KEY];
  }

  async click(css) {
    return this.request('POST', `/element/${await this.find(css)}/click`, {});
  }

  // A real key press on the X display, into the page's focused element.  The driver cannot
  // synthesize input for the GTK 4 engine, so the keyboard comes from xdotool.
  key(keysym) {
    const window = this.browserWindow();
    execFileSync('xdotool', ['windowfocus', '--sync', window]);
    execFileSync('xdotool', ['key', '--clearmodifiers', keysym]);
  }

  // The session's MiniBrowser window: the only one on the display, or else the one whose
  // process the driver started (the toolkit does not always name the process of a window).
  browserWindow() {
    if (this.window) return this.window;
    const windows = execFileSync('xdotool', ['search', '--onlyvisible', '--class', 'MiniBrowser'])
      .toString().trim().split('\n').filter(Boolean);
    this.window = windows.length === 1 ? windows[0] : windows.find((window) => {
      try {
        const pid = execFileSync('xdotool', ['getwindowpid', window], { stdio: 'pipe' }).toString().trim();
        const parent = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ')[1];
        return Number(parent) === this.driver.pid;
      } catch {
        return false;
      }
    });
    if (!this.window) throw new Error(`cannot tell this session's MiniBrowser window among ${windows.length}`);
    return this.window;
  }

  async quit() {
    try {
      await this.request('DELETE', '');
    } finally {
      const exited = new Promise((resolve) => this.driver.once('exit', resolve));
      if (this.driver.exitCode === null && this.driver.signalCode === null) {
        this.driver.kill();
        await exited;
      }
    }
  }
}

async function call(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: { 'content-type': 'application/json; charset=utf-8' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const reply = await response.json();
  if (!response.ok || (reply.value && reply.value.error)) {
    const { error, message } = reply.value || {};
    throw new Error(`WebDriver ${method} ${path}: ${error}: ${message}`);
  }
  return reply.value;
}

export async function waitFor(what, test, { timeout = 5000, interval = 20 } = {}) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    last = await test();
    if (last) return last;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(interval);
  }
}
