// The web assets and the command channel's scripts exactly as the shell embeds them
// (<build>/assets), the build settings they were made with, and the ways the tests put them into
// pages.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { testedBuild } from './build-settings.mjs';

const { dir: buildDir, settings } = testedBuild();
const read = (...parts) => fs.readFileSync(path.join(buildDir, ...parts), 'utf8');

export { settings };
export const bridgeSource = read('assets', 'bridge.js');
export const launchPage = read('assets', 'index.html');
export const channelPageEnd = read('assets', 'command_channel_page.js');
export const channelRelay = read('assets', 'command_channel_relay.js');
export const CONFIG_MARKER = '/*__TM_CONFIG__*/ {}';

export const domain = settings.serviceDomain;
export const signInUrl = `https://${domain}/login`;

function sortedKeys(value) {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return value;
  return Object.fromEntries(Object.keys(value).sort().map((key) => [key, sortedKeys(value[key])]));
}

// The bridge as a window of the shell runs it: the marker replaced by compact JSON with its
// keys in ascending order.
export function bridgeWith(config) {
  const parts = bridgeSource.split(CONFIG_MARKER);
  if (parts.length !== 2) throw new Error(`the bridge holds the marker ${parts.length - 1} times`);
  return parts.join(JSON.stringify(sortedKeys(config)));
}

// The bridge as it runs on the launch page, whose address is on the app scheme, which the test
// browser cannot serve: the page is served over plain http instead, and this bridge takes plain
// http for the app scheme, so that it reads the page's address as the shell's own page.
export function bridgeOnLaunchPage(config) {
  return bridgeWith(config).replaceAll(`'${settings.assetScheme}:'`, "'http:'");
}

// The configuration the shell gives its main window (its secondary windows differ in label,
// overlay and start).
export function mainConfig(overrides = {}) {
  return {
    defaultStart: signInUrl,
    label: 'main',
    lightsBottom: 46,
    lightsLeft: 0,
    lightsMiddle: 26,
    lightsRight: 90,
    overlay: true,
    platform: 'linux',
    start: signInUrl,
    version: settings.version,
    zoom: 1,
    ...overrides,
  };
}

// The bridge's private functions are reachable only from inside its function; the tests add
// one line at its end that hands the named ones to the page.
export function exposingInternals(source, names) {
  const end = source.lastIndexOf('})();');
  if (end < 0 || source.slice(end + 5).trim() !== '') throw new Error('the bridge does not end its function with })();');
  return `${source.slice(0, end)}window.__tmInternals = { ${names.join(', ')} };\n${source.slice(end)}`;
}

// Scripts put at the very start of the document, where the shell's document-start scripts run.
export function withLeadingScripts(html, scripts) {
  const head = html.indexOf('<head>');
  if (head < 0) throw new Error('the page has no <head>');
  const tags = scripts.map((script) => {
    if (script.includes('</script')) throw new Error('a script to inline contains </script');
    return `<script>${script}</script>`;
  }).join('');
  return html.slice(0, head + 6) + tags + html.slice(head + 6);
}

export function page({ scripts = [], body = '' } = {}) {
  return withLeadingScripts(`<!doctype html><html><head><title>page</title></head><body>${body}</body></html>`, scripts);
}

export function tempDir() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'tm-web-'));
}
