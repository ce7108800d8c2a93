// Pages for the bridge's tests: the bridge first, as the shell injects it, behind a command
// channel that records every call instead of reaching a shell.
import { bridgeOnLaunchPage, bridgeWith, exposingInternals, mainConfig, settings, withLeadingScripts } from '../../support/web-assets.mjs';
import { fakeClock } from './fake-clock.mjs';

// Every command the bridge sends, as [command, arguments]; window.__ipcRefuses makes the
// channel reject the calls that follow.
export const RECORDER = `
window.__calls = [];
window.__ipcRefuses = false;
window.__shellIpc = {
  invoke(cmd, args) {
    window.__calls.push([cmd, JSON.parse(JSON.stringify(args))]);
    return window.__ipcRefuses ? Promise.reject(new Error('refused')) : Promise.resolve(null);
  },
};`;

export const secondaryConfig = (overrides = {}) => mainConfig({ label: 'page-1', overlay: false, start: null, ...overrides });

export function document({ body = '', head = '', title = 'page' } = {}) {
  return `<!doctype html><html><head><meta charset="utf-8"><title>${title}</title>` +
    `<style>html, body { margin: 0; } body { font: 14px/1.4 sans-serif; }</style>${head}</head>` +
    `<body>${body}</body></html>`;
}

export class BridgePages {
  constructor(wd, standIn) {
    this.wd = wd;
    this.standIn = standIn;
    this.count = 0;
  }

  // Opens `html` on https://<host>/<path> (or, with host null, on the stand-in's own plain
  // origin, off the service) with the recorder, the fake clock when asked, any further
  // scripts, and the bridge with `config` in front of the page's own scripts.  As the launch
  // page, it is served on http://<host>/<path> with the bridge that takes http for the app
  // scheme (see bridgeOnLaunchPage).  `internals`: the bridge's private names to hand to the
  // page as window.__tmInternals (see exposingInternals).
  async open(html, { config = mainConfig(), host = settings.lumeqHost, path, clock = false, before = [], after = [], launchPage = false, internals = [] } = {}) {
    this.standIn.reset();
    const at = path ?? `/bridge-${++this.count}`;
    const plainBridge = launchPage ? bridgeOnLaunchPage(config) : bridgeWith(config);
    const bridge = internals.length ? exposingInternals(plainBridge, internals) : plainBridge;
    const scripts = [RECORDER, ...(clock ? [fakeClock] : []), ...before, bridge, ...after];
    const full = withLeadingScripts(html, scripts);
    let url;
    if (host === null) {
      this.standIn.setLocalPage(at, full);
      url = this.standIn.localOrigin + at;
    } else if (launchPage) {
      this.standIn.setPlainPage(host, at, full);
      url = `http://${host}${at}`;
    } else {
      this.standIn.setServicePage(host, at, full);
      url = `https://${host}${at}`;
    }
    await this.wd.navigate(url);
    await this.frames();
    return url;
  }

  // Lets `n` animation frames pass, so that the bridge's queued scan has run.
  frames(n = 2) {
    return this.wd.executeAsync(`for (let i = 0; i < ${n}; i++) await new Promise((r) => requestAnimationFrame(r));`);
  }

  calls() {
    return this.wd.execute('return window.__calls;');
  }

  takeCalls() {
    return this.wd.execute('const calls = window.__calls.splice(0); return calls;');
  }
}
