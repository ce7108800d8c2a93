// Desktop entries in a test's own XDG directories: the app's own entry, which makes the shell
// an installed desktop app (its notifications carry its name and come back to it), and default
// handlers for web and mail links whose program only writes down the address it was asked to
// open, so a test sees what the desktop would have opened; and the app's icon in the icon theme.

import { execFile } from 'node:child_process';
import { chmod, mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const execFileAsync = promisify(execFile);
const ICON_DRAWING = fileURLToPath(new URL('../../packaging/icons/icon.svg', import.meta.url));

// The app's entry as the build generates it (<build>/packaging/<app id>.desktop), in
// $XDG_DATA_HOME/applications. Only its program changes: the entry starts the executable by
// name through PATH, and the test's is the binary under test. With a `scheme` (and
// `configHome`), mimeapps.list makes the entry the default handler of that scheme's links, as
// installing the app does through the desktop database.
export async function installAppEntry({ dataHome, configHome, buildDir, appId, exec, scheme }) {
  const generated = path.join(buildDir, 'packaging', `${appId}.desktop`);
  const text = await readFile(generated, 'utf8');
  const program = (line) => line.replace(/^(Exec|TryExec)=\S+/, (_, key) => `${key}=${exec}`);
  const dir = path.join(dataHome, 'applications');
  await mkdir(dir, { recursive: true });
  const file = path.join(dir, `${appId}.desktop`);
  await writeFile(file, text.split('\n').map(program).join('\n'));
  if (scheme && configHome) await addDefaults(configHome, { [`x-scheme-handler/${scheme}`]: `${appId}.desktop` });
  return file;
}

// Sets default handlers in $XDG_CONFIG_HOME/mimeapps.list, keeping the defaults set before.
async function addDefaults(configHome, handlers) {
  await mkdir(configHome, { recursive: true });
  const file = path.join(configHome, 'mimeapps.list');
  const text = await readFile(file, 'utf8').catch(() => '');
  const defaults = new Map(
    text.split('\n').filter((line) => line.includes('=')).map((line) => line.split('=', 2))
  );
  for (const [type, entry] of Object.entries(handlers)) defaults.set(type, entry);
  const lines = [...defaults].map(([type, entry]) => `${type}=${entry}`);
  await writeFile(file, `${['[Default Applications]', ...lines].join('\n')}\n`);
}

const HANDLERS = [
  { id: 'tm-test-browser', name: 'Test Browser', schemes: ['http', 'https'] },
  { id: 'tm-test-mail', name: 'Test Mail', schemes: ['mailto'] }
];

// Default handlers for http, https and mailto: desktop entries in $XDG_DATA_HOME/applications
// chosen by a mimeapps.list in $XDG_CONFIG_HOME. Their program appends "<handler> <address>"
// to a log in `dir`; `opened()` reads it back as [{ handler, url }], handler being "browser"
// or "mail".
export async function installUrlHandlers({ dataHome, configHome, dir }) {
  const apps = path.join(dataHome, 'applications');
  await mkdir(apps, { recursive: true });
  await mkdir(configHome, { recursive: true });
  const log = path.join(dir, 'opened.log');
  const program = path.join(dir, 'record-open');
  await writeFile(program, `#!/bin/sh\nprintf '%s %s\\n' "$1" "$2" >> '${log}'\n`);
  await chmod(program, 0o755);
  await writeFile(log, '');
  const defaults = {};
  for (const handler of HANDLERS) {
    const kind = handler.id.replace('tm-test-', '');
    await writeFile(path.join(apps, `${handler.id}.desktop`), [
      '[Desktop Entry]',
      'Type=Application',
      `Name=${handler.name}`,
      `Exec=${program} ${kind} %u`,
      `MimeType=${handler.schemes.map((s) => `x-scheme-handler/${s};`).join('')}`,
      'NoDisplay=true',
      ''
    ].join('\n'));
    for (const scheme of handler.schemes) defaults[`x-scheme-handler/${scheme}`] = `${handler.id}.desktop`;
  }
  await addDefaults(configHome, defaults);
  return {
    log,
    async opened() {
      const text = await readFile(log, 'utf8').catch(() => '');
      return text.split('\n').filter(Boolean).map((line) => {
        const space = line.indexOf(' ');
        return { handler: line.slice(0, space), url: line.slice(space + 1) };
      });
    }
  };
}

// The app's icon in $XDG_DATA_HOME's hicolor theme at `size` pixels, drawn from the one drawing
// every icon is made from (packaging/icons/icon.svg), as an installed app has it: status icons
// and docks find it by the name the app gives them.
export async function installAppIcon({ dataHome, appId, size = 32 }) {
  const dir = path.join(dataHome, 'icons', 'hicolor', `${size}x${size}`, 'apps');
  await mkdir(dir, { recursive: true });
  const file = path.join(dir, `${appId}.png`);
  await execFileAsync('rsvg-convert', ['-w', String(size), '-h', String(size), '-o', file, ICON_DRAWING]);
  return file;
}
