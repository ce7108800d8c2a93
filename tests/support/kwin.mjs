// KDE's compositor, KWin, headless on its virtual back-end: a Wayland desktop of one output,
// with no Xwayland, no lock screen and no global shortcuts, on the test's own session bus.
//
// Ways to look and act, both KWin's own:
// - windows(): the windows as KWin has them, from a script run through its scripting interface
//   (org.kde.KWin /Scripting): each one's caption, process, geometry, and whether it is
//   minimized, active, or maximized (its frame is the whole area KWin maximizes into);
// - move/button/click: a pointer through KWin's fake-input Wayland protocol (the helper
//   kwin-input.py beside this file).

import { execFile, spawnSync } from 'node:child_process';
import { copyFile, writeFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { commandSender, helperPointer, onLines, spawnGroup, stopGroup } from './processes.mjs';
import { sleep, waitFor } from './wait.mjs';

const run = promisify(execFile);
const KWIN = '/usr/bin/kwin_wayland';
const HELPER = fileURLToPath(new URL('./kwin-input.py', import.meta.url));
const PYTHON = '/usr/bin/python3';
const SOCKET = 'tm-kwin';

// What each window is to KWin; `print` goes to KWin's log, where the tag finds it. KWin 6 calls
// the list windowList, KWin 5 clientList.
const windowsScript = (tag) => `
const all = workspace.windowList ? workspace.windowList() : workspace.clientList();
print(${JSON.stringify(tag)} + JSON.stringify(all.map((w) => {
  const g = w.frameGeometry;
  const m = workspace.clientArea(KWin.MaximizeArea, w);
  return { caption: w.caption, pid: w.pid, resourceClass: String(w.resourceClass), normal: w.normalWindow,
    minimized: w.minimized, active: w.active, x: g.x, y: g.y, width: g.width, height: g.height,
    maximized: g.x === m.x && g.y === m.y && g.width === m.width && g.height === m.height };
})));
`;

async function exec(cmd, args, env) {
  try {
    const { stdout } = await run(cmd, args, { env, timeout: 20000 });
    return stdout;
  } catch (err) {
    throw new Error(`${cmd} ${args.join(' ')} failed: ${(err.stderr || err.message).trim()}`);
  }
}

// Debian installs kwin_wayland with a file capability (it raises its own limits or priority).
// Where the capability is outside the bounding set, as in a container, the kernel will not run
// the file at all; a copy carries no capability and runs the same.
async function kwinProgram(dir) {
  const probe = spawnSync(KWIN, ['--version'], { stdio: 'ignore', timeout: 20000 });
  if (probe.error?.code !== 'EPERM') return KWIN;
  const copy = path.join(dir, 'kwin_wayland');
  await copyFile(KWIN, copy);
  return copy;
}

// env: the world's environment (its session bus, XDG directories); dir: the runtime folder the
// compositor's socket goes into; log(line): where the processes' messages go.
export async function startKWin({ width = 1366, height = 768, scale = 1, env, log = () => {}, dir }) {
  const runtime = dir ?? env.XDG_RUNTIME_DIR;
  const base = { ...env, XDG_RUNTIME_DIR: runtime };
  delete base.DISPLAY;
  delete base.WAYLAND_DISPLAY;
  const clientEnv = { WAYLAND_DISPLAY: SOCKET, XDG_RUNTIME_DIR: runtime };
  const children = [];
  const stop = async () => {
    for (const child of children.splice(0).reverse()) await stopGroup(child);
  };
  const alive = (child, what) => {
    if (child.exitCode !== null || child.signalCode !== null) throw new Error(`${what} exited (its messages are in the compositor's log)`);
  };
  // What KWin printed lately: a script's output is read from here.
  const said = [];

  try {
    const kwin = spawnGroup(await kwinProgram(runtime), ['--virtual', '--socket', SOCKET, `--width=${width}`, `--height=${height}`,
      `--scale=${scale}`, '--no-lockscreen', '--no-global-shortcuts'], {
      env: {
        ...base,
        // A script's print() is a debug message of KWin's scripting category.
        QT_LOGGING_RULES: 'kwin_scripting.debug=true',
        // KWin gives its fake input only to programs whose desktop entry names it; the
        // helper is Python, which has none.
        KWIN_WAYLAND_NO_PERMISSION_CHECKS: '1'
      },
      stdio: ['ignore', 'pipe', 'pipe']
    });
    children.push(kwin);
    const heard = (line) => {
      said.push(line);
      if (said.length > 200) said.shift();
      log(`kwin: ${line}`);
    };
    onLines(kwin.stdout, heard);
    onLines(kwin.stderr, heard);
    const owned = async () => (await exec('gdbus', ['call', '--session', '--dest', 'org.freedesktop.DBus',
      '--object-path', '/org/freedesktop/DBus', '--method', 'org.freedesktop.DBus.NameHasOwner', 'org.kde.KWin'], base)).includes('true');
    const started = await waitFor(async () => {
      if (kwin.exitCode !== null || kwin.signalCode !== null) return 'exited';
      return existsSync(path.join(runtime, SOCKET)) && (await owned());
    }, { timeout: 30000, what: 'kwin to take clients', last: () => said.slice(-5).join(' | ') });
    if (started === 'exited') {
      // KWin could not run here at all: what it said is the reason.
      await sleep(200); // its last words may still be in the pipe
      const error = new Error(`kwin_wayland exited (${kwin.exitCode ?? kwin.signalCode}): ${said.slice(-3).join(' | ')}`);
      error.kwinStopped = true;
      throw error;
    }

    let scripts = 0;
    const kwinCall = (objectPath, method, ...args) => exec('gdbus', ['call', '--session', '--dest', 'org.kde.KWin',
      '--object-path', objectPath, '--method', method, ...args], base);
    const windows = async () => {
      const name = `tm-windows-${++scripts}`;
      const tag = `TM-WINDOWS ${name} `;
      const file = path.join(runtime, `${name}.js`);
      await writeFile(file, windowsScript(tag));
      const id = /-?\d+/.exec(await kwinCall('/Scripting', 'org.kde.kwin.Scripting.loadScript', file, name))?.[0];
      if (id === undefined || Number(id) < 0) throw new Error(`kwin did not load ${file}`);
      try {
        // KWin 6 puts a loaded script at /Scripting/ScriptN, KWin 5 at /N.
        await kwinCall(`/Scripting/Script${id}`, 'org.kde.kwin.Script.run').catch(() => kwinCall(`/${id}`, 'org.kde.kwin.Script.run'));
        const line = await waitFor(() => said.find((l) => l.includes(tag)), { timeout: 10000, what: `the output of ${name}` });
        return JSON.parse(line.slice(line.indexOf(tag) + tag.length));
      } finally {
        await kwinCall('/Scripting', 'org.kde.kwin.Scripting.unloadScript', name);
        const at = said.findIndex((l) => l.includes(tag));
        if (at !== -1) said.splice(at, 1);
      }
    };
    // KWin owns its name on the bus a moment before its scripting interface is there.
    await waitFor(() => windows().then(() => true), { timeout: 20000, what: "kwin's scripting interface" });

    const helper = spawnGroup(PYTHON, [HELPER], { env: { ...base, ...clientEnv }, stdio: ['pipe', 'pipe', 'pipe'] });
    children.push(helper);
    const answers = [];
    let ready = false;
    onLines(helper.stdout, (line) => {
      if (line.startsWith('ready ')) ready = true;
      else answers.push(line);
    });
    onLines(helper.stderr, (line) => log(`kwin-input: ${line}`));
    await waitFor(() => {
      if (answers[0]?.startsWith('error ')) throw new Error(`the input helper: ${answers[0].slice(6)}`);
      alive(helper, 'the input helper');
      return ready;
    }, { timeout: 20000, what: 'kwin to give the helper its fake input', last: () => answers[0] });

    const send = commandSender(helper, answers, () => alive(helper, 'the input helper'));

    const desktop = {
      compositor: 'kwin',
      width,
      height,
      scale,
      env: clientEnv,
      stop,
      windows,
      ...helperPointer(send)
    };
    return desktop;
  } catch (error) {
    await stop();
    throw error;
  }
}
