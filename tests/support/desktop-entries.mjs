// Desktop entries in a test's own XDG directories: the app's own entry, which makes the shell
// an installed desktop app (its notifications carry its name and come back to it), and default
// handlers for web and mail links whose program only writes down the address it was asked to
// open, so a test sees what the desktop would have opened.

import { chmod, mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';

// The app's entry as the build generates it (<build>/packaging/<app id>.desktop), in
// $XDG_DATA_HOME/applications. Only its program changes: the entry starts the executable by
// name through PATH, and the test's is the binary under test.
export async function installAppEntry({ dataHome, buildDir, appId, exec }) {
  const generated = path.join(buildDir, 'packaging', `${appId}.desktop`);
  const text = await readFile(generated, 'utf8');
  const program = (line) => line.replace(/^(Exec|TryExec)=\S+/, (_, key) => `${key}=${exec}`);
  const dir = path.join(dataHome, 'applications');
  await mkdir(dir, { recursive: true });
  const file = path.join(dir, `${appId}.desktop`);
  await writeFile(file, text.split('\n').map(program).join('\n'));
  return file;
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
  const defaults = ['[Default Applications]'];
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
    for (const scheme of handler.schemes) defaults.push(`x-scheme-handler/${scheme}=${handler.id}.desktop`);
  }
  await writeFile(path.join(configHome, 'mimeapps.list'), `${defaults.join('\n')}\n`);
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
