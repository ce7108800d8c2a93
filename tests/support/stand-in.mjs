// A stand-in for the service, all on 127.0.0.1, shared by the web tests, the end-to-end suite
// and the benchmarks:
//  - an HTTPS origin for the service domain and its subdomains, with a certificate made for
//    them when it starts (nothing secret is kept in the repository), serving the pages of
//    pages.mjs, which report what they see, and a reachability probe that can answer with any
//    status, drop the connection or hang;
//  - a plain-HTTP twin that redirects to https, as the real service does;
//  - the CONNECT proxy through which the shell's test build (TALLOWMERE_TEST_PROXY) or a browser
//    (https_proxy) reaches it, so the service's host names need no DNS entry; it refuses every
//    other host;
//  - a plain-HTTP origin of its own (localOrigin) for the harness's pages, such as the launch
//    page opened in a browser;
//  - on request, further hosts outside the service (foreign sites, sign-in hosts), which the
//    proxy then tunnels and the certificate then names, for tests that show such pages;
//  - command pages (/__commands on every host it serves, https and plain http) that a test
//    drives: each call the test queues is run by the page and its result posted back.
//
// Everything a test observes is recorded: each request, each reachability probe, each report a
// page posts about itself, and each tunnel the proxy opened or refused.

import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import https from 'node:https';
import http from 'node:http';
import net from 'node:net';
import { buildSettings } from './build-settings.mjs';
import { COMMANDS_PATH, FAVICON, commandsPage, drivenPage, renderPage } from './pages.mjs';
import { waitFor, sleep } from './wait.mjs';

const run = promisify(execFile);

const PROBE_PATH = '/favicon.ico';
const PROBE_PARAMETER = 'tm-desktop-check';
const HTML = 'text/html; charset=utf-8';

async function makeCertificate(dir, domain, hosts) {
  const cert = path.join(dir, 'standin-cert.pem');
  const key = path.join(dir, 'standin-key.pem');
  const names = [domain, `*.${domain}`, ...hosts].map((name) => `DNS:${name}`).join(',');
  await run('openssl', [
    'req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
    '-keyout', key, '-out', cert, '-days', '2', '-subj', `/CN=${domain}`,
    '-addext', `subjectAltName=${names}`
  ]);
  return { cert, key };
}

// The host a request names, lower-case and without a trailing dot: `host` keeps a port that is
// not the scheme's default (it is part of the origin a page asked for), `hostname` does not.
function hostOf(req, scheme) {
  try {
    const url = new URL(`${scheme}://${req.headers.host}`);
    const hostname = url.hostname.replace(/\.$/, '');
    return { hostname, host: url.port ? `${hostname}:${url.port}` : hostname };
  } catch {
    return { hostname: '', host: '' };
  }
}

function readBody(req, limit = 1 << 20) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size > limit) {
        reject(new Error('report too large'));
        req.destroy();
      } else chunks.push(chunk);
    });
    req.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    req.on('error', reject);
  });
}

function listen(server) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
}

// How long a command page's request for its next call is held open when none is queued.
const DRIVE_POLL_MS = 15000;

export class StandIn {
  // settings: the build's (hosts the stand-in answers for). anyPort: tunnel to every port of
  // those hosts, not only 443, for pages that name a port. hosts: further host names to serve
  // (with the certificate naming them), such as foreign sites a test shows the shell.
  constructor(settings = buildSettings(), { anyPort = false, hosts = [] } = {}) {
    this.settings = settings;
    this.anyPort = anyPort;
    this.extraHosts = hosts.map((h) => h.toLowerCase());
    this.sockets = new Set();
    this.held = [];
    this.servicePages = new Map();
    this.routes = new Map();
    this.plainPages = new Map();
    this.pageDelays = new Map();
    this.deadHosts = new Set();
    this.localPages = new Map();
    this.redirects = new Map();
    this.stalledPages = new Set();
    this.stalled = [];
    this.requests = [];
    this.probes = [];
    this.reports = [];
    this.tunnels = [];
    this.proxyChallenges = [];
    this.drivers = new Map();
    this.reset();
  }

  // Back to a reachable service with default answers and empty logs; held probes are dropped.
  reset() {
    for (const res of this.held.splice(0)) res.destroy();
    this.up = true;
    // 'answer' (with probeStatus; 200 carries an icon), 'close' (the connection drops) or
    // 'hang' (no answer until release()).
    this.probeMode = 'answer';
    this.probeStatus = 200;
    // Milliseconds the stand-in sits on a probe before answering, to keep the launch page on
    // screen long enough to be seen.
    this.probeDelay = 0;
    // { user, password }: the proxy asks for them (407, Basic) before it tunnels or forwards.
    this.proxyCredentials = null;
    this.servicePages.clear();
    this.routes.clear();
    this.plainPages.clear();
    this.pageDelays.clear();
    this.deadHosts.clear();
    this.localPages.clear();
    this.redirects.clear();
    this.stalledPages.clear();
    for (const res of this.stalled.splice(0)) res.destroy();
    for (const driver of this.drivers?.values() ?? []) driver.detach();
    this.drivers?.clear();
    for (const log of [this.requests, this.probes, this.reports, this.tunnels, this.proxyChallenges]) log.length = 0;
  }

  // The hosts the stand-in answers for; the proxy refuses everything else.
  serves(host) {
    const domain = this.settings.serviceDomain;
    const h = host.toLowerCase().replace(/\.$/, '');
    return h === domain || h.endsWith(`.${domain}`) || this.extraHosts.includes(h);
  }

  async start() {
    this.dir = await mkdtemp(path.join(tmpdir(), 'tm-standin-'));
    const { cert, key } = await makeCertificate(this.dir, this.settings.serviceDomain, this.extraHosts);
    this.certPath = cert;
    this.https = https.createServer(
      { cert: await readFile(cert), key: await readFile(key) },
      (req, res) => this.handle(req, res, 'https')
    );
    this.http = http.createServer((req, res) => this.handle(req, res, 'http'));
    this.proxy = net.createServer((socket) => this.proxyConnection(socket));
    this.local = http.createServer((req, res) => this.serveLocal(req, res));
    for (const server of [this.https, this.http, this.proxy, this.local]) {
      server.on('connection', (socket) => {
        this.sockets.add(socket);
        socket.on('close', () => this.sockets.delete(socket));
      });
      await listen(server);
    }
    this.httpsPort = this.https.address().port;
    this.httpPort = this.http.address().port;
    this.proxyUrl = `http://127.0.0.1:${this.proxy.address().port}`;
    this.localOrigin = `http://127.0.0.1:${this.local.address().port}`;
    return this;
  }

  // Going down cuts every open connection to the service too, as a dropped network would.
  setUp(up) {
    this.up = up;
    if (!up) {
      for (const socket of this.sockets) {
        if (socket.server === this.https || socket.server === this.http) socket.destroy();
      }
    }
  }

  // A page of the test's own at https://<host><pathname>, served instead of pages.mjs's; an
  // HTML page unless another media type is given, with any further response headers.
  setServicePage(host, pathname, body, type = HTML, headers = {}) {
    this.servicePages.set(host + pathname, { body, type, headers });
  }

  // https://<host><pathname> answered by `answer(req, res, url)` (a switch of the stand-in's
  // own, such as the demo's), while the service is up.
  setServiceRoute(host, pathname, answer) {
    this.routes.set(host + pathname, answer);
  }

  // A page at http://<host><pathname>, served over plain http instead of the redirect to https.
  setPlainPage(host, pathname, html) {
    this.plainPages.set(host + pathname, html);
  }

  // Connections to the host end before any answer, as a host that is down or refuses them
  // does (the proxy's own refusal is an answer, which the engine takes for a download).
  refuseHost(host) {
    this.deadHosts.add(host);
  }

  // Holds the answer for https://<host><pathname> back for `ms`, to keep a navigation to it
  // under way.
  delayPage(host, pathname, ms) {
    this.pageDelays.set(host + pathname, ms);
  }

  // A page at <localOrigin><pathname>.
  setLocalPage(pathname, html) {
    this.localPages.set(pathname, html);
  }

  // Navigation: https://<host><pathname> answers with a redirect to `location`.
  redirectPage(host, pathname, location, status = 302) {
    this.redirects.set(host + pathname, { location, status });
  }

  // Navigation: https://<host><pathname> accepts the connection and never answers, as a
  // service behind a dead network would, until unstallPage(); the requests held until then
  // are dropped, and the ones after it get the page.
  stallPage(host, pathname) {
    this.stalledPages.add(host + pathname);
  }

  unstallPage(host, pathname) {
    this.stalledPages.delete(host + pathname);
    for (const res of this.stalled.splice(0)) res.destroy();
  }

  // Answers the probes held by probeMode 'hang'.
  release(status = 200) {
    for (const res of this.held.splice(0)) {
      if (!res.destroyed) this.answerProbe(res, status);
    }
  }

  async handle(req, res, scheme) {
    const { host, hostname } = hostOf(req, scheme);
    const url = new URL(req.url, `${scheme}://${hostname || this.settings.serviceDomain}`);
    const entry = {
      time: Date.now(),
      scheme,
      method: req.method,
      host,
      path: url.pathname,
      search: url.search,
      url: req.url,
      up: this.up,
      userAgent: req.headers['user-agent'] || ''
    };
    this.requests.push(entry);
    const probe = url.pathname === PROBE_PATH && url.searchParams.has(PROBE_PARAMETER);
    // The network layer sends a request again on a fresh connection when the first one
    // dropped; it carries the same time stamp and is one probe.
    if (probe && !this.probes.some((p) => p.host === host && p.url === req.url)) {
      this.probes.push({ ...entry, check: url.searchParams.get(PROBE_PARAMETER) });
    }
    if (probe && this.up && this.probeDelay > 0) await sleep(this.probeDelay);
    if (!this.up) {
      // A service that cannot be reached: the request never gets an answer.
      req.socket.destroy();
      return;
    }
    if (url.pathname.startsWith('/__drive/')) {
      await this.drive(req, res, url);
      return;
    }
    const route = scheme === 'https' ? this.routes.get(hostname + url.pathname) : undefined;
    if (route) {
      await route(req, res, url);
      return;
    }
    const delay = this.pageDelays.get(hostname + url.pathname);
    if (delay) await sleep(delay);
    // Navigation: redirects and pages that never answer.
    const redirect = scheme === 'https' ? this.redirects.get(hostname + url.pathname) : undefined;
    if (redirect) {
      res.writeHead(redirect.status, { location: redirect.location, 'cache-control': 'no-store' });
      res.end();
      return;
    }
    if (scheme === 'https' && this.stalledPages.has(hostname + url.pathname)) {
      this.stalled.push(res);
      return;
    }
    if (url.pathname === DOWNLOAD_PATH) {
      await this.serveDownload(req, res, url);
      return;
    }
    if (url.pathname === COMMANDS_PATH) {
      // Asked for isolated, the page is cross-origin isolated, which gives it a finer clock.
      const isolated = url.searchParams.has('isolated')
        ? { 'cross-origin-opener-policy': 'same-origin', 'cross-origin-embedder-policy': 'require-corp' }
        : {};
      this.send(res, { status: 200, type: HTML, body: commandsPage(), headers: isolated });
      return;
    }
    if (url.pathname === BRIDGE_PATH) {
      this.send(res, { status: 200, type: HTML, body: bridgePage() });
      return;
    }
    const plain = scheme === 'http' ? this.plainPages.get(hostname + url.pathname) : undefined;
    if (plain !== undefined) {
      this.send(res, { status: 200, type: HTML, body: plain });
      return;
    }
    if (scheme === 'http' && url.pathname !== '/__report') {
      res.writeHead(301, { location: `https://${host}${url.pathname}${url.search}` });
      res.end();
      return;
    }
    if (probe) {
      if (this.probeMode === 'close') req.socket.destroy();
      else if (this.probeMode === 'hang') this.held.push(res);
      else this.answerProbe(res, this.probeStatus);
      return;
    }
    if (url.pathname === '/__report' && req.method === 'POST') {
      try {
        const report = JSON.parse(await readBody(req));
        report.receivedAt = Date.now();
        report.host = host;
        this.reports.push(report);
        res.writeHead(204, { 'cache-control': 'no-store' });
      } catch {
        res.writeHead(400);
      }
      res.end();
      return;
    }
    const own = this.servicePages.get(hostname + url.pathname);
    const page = own === undefined
      ? renderPage({ host: hostname, path: url.pathname }, this.settings)
      : { status: 200, ...own };
    this.send(res, page, req.method === 'HEAD');
  }

  // The command pages' side: a page says hello with its id, asks for its next call (held open
  // until the test queues one) and posts each result.
  async drive(req, res, url) {
    const done = (status, body) => {
      const headers = { 'cache-control': 'no-store' };
      if (body !== undefined) headers['content-type'] = 'application/json';
      res.writeHead(status, headers);
      res.end(body === undefined ? undefined : JSON.stringify(body));
    };
    let message = {};
    if (req.method === 'POST') {
      try {
        message = JSON.parse(await readBody(req));
      } catch {
        done(400);
        return;
      }
    }
    const what = url.pathname.slice('/__drive/'.length);
    if (what === 'hello') {
      if (!this.drivers.has(message.page)) {
        this.drivers.set(message.page, new Driver(this, { id: message.page, href: message.href, host: req.headers.host, time: Date.now() }));
      }
      done(204);
    } else if (what === 'next') {
      const driver = this.drivers.get(url.searchParams.get('page'));
      if (!driver) done(404);
      else driver.poll(res, () => done(204));
    } else if (what === 'result') {
      this.drivers.get(message.page)?.settle(message);
      done(204);
    } else {
      done(404);
    }
  }

  // The command pages that said hello and satisfy `match` (given a parsed URL and the page),
  // oldest first.
  driversWhere(match) {
    return [...this.drivers.values()].filter((d) => {
      try {
        return match(new URL(d.href), d);
      } catch {
        return false;
      }
    });
  }

  // The newest command page that satisfies `match`, once it has said hello.
  waitForDriver(match, { timeout = 20000, what = 'a command page' } = {}) {
    return waitFor(() => this.driversWhere(match).filter((d) => !d.gone).at(-1), {
      timeout,
      what,
      last: () => [...this.drivers.values()].map((d) => d.href)
    });
  }

  // Downloads: /__download?name=<file name the server suggests>&size=<bytes>, with optional
  // status=<HTTP status> and chunks=<count>&every=<ms> to send the body in pieces (so that a
  // download stays under way). The body is downloadBody(name, size), so a test can tell which
  // request a file came from.
  async serveDownload(req, res, url) {
    const name = url.searchParams.get('name') ?? 'download.bin';
    const size = Number(url.searchParams.get('size') ?? 1024);
    const status = Number(url.searchParams.get('status') ?? 200);
    const chunks = Math.max(1, Number(url.searchParams.get('chunks') ?? 1));
    const every = Number(url.searchParams.get('every') ?? 0);
    const body = downloadBody(name, size);
    res.writeHead(status, {
      'content-type': 'application/octet-stream',
      'content-length': body.length,
      'content-disposition': `attachment; filename*=UTF-8''${encodeURIComponent(name)}`,
      'cache-control': 'no-store'
    });
    const piece = Math.ceil(body.length / chunks);
    for (let at = 0; at < body.length; at += piece) {
      if (at > 0 && every > 0) await sleep(every);
      if (res.destroyed) return;
      res.write(body.subarray(at, at + piece));
    }
    res.end();
  }

  answerProbe(res, status) {
    // The real service answers its icon; any other status comes without a body.
    this.send(res, { status, type: 'image/x-icon', body: status === 200 ? FAVICON : '' });
  }

  serveLocal(req, res) {
    const { pathname } = new URL(req.url, this.localOrigin);
    const page = this.localPages.get(pathname);
    if (page === undefined) res.writeHead(404).end();
    else this.send(res, { status: 200, type: HTML, body: page });
  }

  send(res, { status, type, body, headers: extra = {} }, headOnly = false) {
    const headers = { 'content-type': type, 'cache-control': 'no-store', ...extra };
    // A 204 has no body, and so no length either.
    if (status !== 204) headers['content-length'] = Buffer.byteLength(body);
    res.writeHead(status, headers);
    res.end(headOnly || status === 204 ? undefined : body);
  }

  proxyConnection(client) {
    let head = Buffer.alloc(0);
    const onData = (chunk) => {
      head = Buffer.concat([head, chunk]);
      const end = head.indexOf('\r\n\r\n');
      if (end === -1) {
        if (head.length > 65536) client.destroy();
        return;
      }
      client.off('data', onData);
      client.pause();
      const requestLine = head.subarray(0, head.indexOf('\r\n')).toString('latin1');
      const rest = head.subarray(end + 4);
      const [method, target] = requestLine.split(' ');
      if (!this.proxyAuthorized(client, target, head.subarray(0, end).toString('latin1'))) return;
      if (method === 'CONNECT') this.tunnel(client, target, rest);
      else this.forwardPlain(client, target, head);
    };
    client.on('data', onData);
    client.on('error', () => {});
  }

  // With proxyCredentials set, a request without them (or with others) gets a 407 asking for
  // Basic credentials, and is recorded in proxyChallenges (the target, and whether wrong
  // credentials came: never the credentials themselves).
  proxyAuthorized(client, target, head) {
    if (!this.proxyCredentials) return true;
    const { user, password } = this.proxyCredentials;
    const expected = `Basic ${Buffer.from(`${user}:${password}`).toString('base64')}`;
    const given = /^proxy-authorization:[ \t]*(.*?)[ \t]*$/im.exec(head)?.[1];
    if (given === expected) return true;
    this.proxyChallenges.push({ time: Date.now(), target, wrong: given !== undefined });
    client.end('HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm="Stand-in proxy"\r\n' +
      'connection: close\r\ncontent-length: 0\r\n\r\n');
    return false;
  }

  tunnel(client, target, rest) {
    const colon = target.lastIndexOf(':');
    const host = target.slice(0, colon).replace(/^\[|\]$/g, '');
    const port = Number(target.slice(colon + 1));
    const allowed = this.serves(host) && (port === 443 || this.anyPort);
    this.tunnels.push({ time: Date.now(), host, port, allowed });
    if (this.deadHosts.has(host)) {
      client.destroy();
      return;
    }
    if (!allowed) {
      client.end('HTTP/1.1 403 Forbidden\r\ncontent-length: 0\r\n\r\n');
      return;
    }
    this.pipeTo(client, this.httpsPort, 'HTTP/1.1 200 Connection Established\r\n\r\n', rest);
  }

  forwardPlain(client, target, head) {
    let host = '';
    try {
      host = new URL(target).hostname;
    } catch {
      // Not a URL: the host stays empty, and the request is refused.
    }
    const allowed = host !== '' && this.serves(host);
    this.tunnels.push({ time: Date.now(), host, port: 80, allowed, plain: true });
    if (this.deadHosts.has(host)) {
      client.destroy();
      return;
    }
    if (!allowed) {
      client.end('HTTP/1.1 403 Forbidden\r\ncontent-length: 0\r\n\r\n');
      return;
    }
    this.pipeTo(client, this.httpPort, null, head);
  }

  pipeTo(client, port, greeting, firstBytes) {
    const upstream = net.connect(port, '127.0.0.1', () => {
      if (greeting) client.write(greeting);
      if (firstBytes.length) upstream.write(firstBytes);
      client.pipe(upstream);
      upstream.pipe(client);
      client.resume();
    });
    upstream.on('error', () => client.destroy());
    client.on('error', () => upstream.destroy());
    client.on('close', () => upstream.destroy());
    upstream.on('close', () => client.destroy());
  }

  // Reports from pages whose location matches `match` (a predicate over a parsed URL).
  reportsWhere(match) {
    return this.reports.filter((r) => {
      try {
        return match(new URL(r.href), r);
      } catch {
        return false;
      }
    });
  }

  waitForReport(match, { timeout = 20000, what = 'a page report' } = {}) {
    return waitFor(() => this.reportsWhere(match)[0], {
      timeout,
      what,
      last: () => this.reports.map((r) => `${r.kind} ${r.href} "${r.title}"`).slice(-5)
    });
  }

  waitForProbes(count, { timeout = 20000 } = {}) {
    return waitFor(() => (this.probes.length >= count ? this.probes.slice(0, count) : null), {
      timeout,
      what: `${count} reachability probe(s)`,
      last: () => `${this.probes.length} probe(s), ${this.requests.length} request(s)`
    });
  }

  // What the stand-in saw, for a test's output folder.
  log() {
    const drivers = [...this.drivers.values()].map((d) => ({ id: d.id, href: d.href, calls: d.calls }));
    return { requests: this.requests, probes: this.probes, reports: this.reports, tunnels: this.tunnels, proxyChallenges: this.proxyChallenges, drivers };
  }

  async close() {
    for (const driver of this.drivers.values()) driver.detach();
    for (const res of this.held.splice(0)) res.destroy();
    for (const res of this.stalled.splice(0)) res.destroy();
    for (const socket of this.sockets) socket.destroy();
    await Promise.all(
      [this.https, this.http, this.proxy, this.local]
        .filter(Boolean)
        .map((s) => new Promise((resolve) => s.close(() => resolve())))
    );
    if (this.dir) await rm(this.dir, { recursive: true, force: true });
  }
}

// One command page, as the test sees it: calls queued here are run by the page with
// window.__shellIpc.invoke (or, for run(), as a script of the page's own), and each call's
// outcome comes back as { ok, value } or { ok: false, error }.
export class Driver {
  constructor(standIn, { id, href, host, time }) {
    this.standIn = standIn;
    this.id = id;
    this.href = href;
    this.host = host;
    this.time = time;
    this.queue = [];
    this.waiting = null;
    this.calls = [];
    this.nextId = 0;
    this.pending = new Map();
    this.gone = false;
  }

  poll(res, empty) {
    this.gone = false;
    if (this.queue.length) {
      this.send(res, this.queue.shift());
      return;
    }
    const timer = setTimeout(() => {
      this.waiting = null;
      empty();
    }, DRIVE_POLL_MS);
    this.waiting = { res, timer };
    // A request dropped before its answer: the page has gone (navigated away or closed).
    res.on('close', () => {
      if (this.waiting?.res === res) {
        clearTimeout(timer);
        this.waiting = null;
        this.gone = true;
      }
    });
  }

  send(res, action) {
    res.writeHead(200, { 'content-type': 'application/json', 'cache-control': 'no-store' });
    res.end(JSON.stringify(action));
  }

  queueAction(action) {
    const call = { id: ++this.nextId, ...action };
    this.calls.push({ ...call, queuedAt: Date.now() });
    if (this.waiting) {
      clearTimeout(this.waiting.timer);
      const { res } = this.waiting;
      this.waiting = null;
      this.send(res, call);
    } else {
      this.queue.push(call);
    }
    return call.id;
  }

  settle(result) {
    const call = this.calls.find((c) => c.id === result.id);
    if (call) call.result = result;
    const pending = this.pending.get(result.id);
    if (pending) {
      this.pending.delete(result.id);
      pending(result);
    }
  }

  outcome(id, what, timeout) {
    const call = this.calls.find((c) => c.id === id);
    if (call?.result) return Promise.resolve(call.result);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`timed out after ${timeout / 1000} s waiting for the page at ${this.href} to answer ${what}`));
      }, timeout);
      this.pending.set(id, (result) => {
        clearTimeout(timer);
        resolve(result);
      });
    });
  }

  // Queues window.__shellIpc.invoke(cmd, args) and resolves with its outcome; `started`
  // (a Date.now() of the page's) and `settled` say when.
  invoke(cmd, args, { timeout = 15000 } = {}) {
    return this.outcome(this.queueAction({ op: 'invoke', cmd, args }), cmd, timeout);
  }

  // Queues the call without waiting: for calls whose page goes away before it could answer.
  // The outcome, if one comes, is `outcomeOf(id)`.
  fire(cmd, args) {
    return this.queueAction({ op: 'invoke', cmd, args });
  }

  outcomeOf(id, { timeout = 15000 } = {}) {
    return this.outcome(id, `call ${id}`, timeout);
  }

  // Runs the body of an async function in the page; its return value (JSON) is the outcome's.
  run(script, { timeout = 15000 } = {}) {
    return this.outcome(this.queueAction({ op: 'run', script }), 'a script', timeout);
  }

  detach() {
    this.gone = true;
    if (this.waiting) {
      clearTimeout(this.waiting.timer);
      this.waiting.res.destroy();
      this.waiting = null;
    }
  }
}

export const DOWNLOAD_PATH = '/__download';

// What /__download sends for a name and size: the name and a counter, repeated.
export function downloadBody(name, size) {
  let text = '';
  for (let i = 0; text.length < size; i++) text += `${name} ${i}\n`;
  return Buffer.from(text).subarray(0, size);
}

// ---- The bridge's page ------------------------------------------------------------------
//
// On every host of the service: a Lumeq-like top bar with a logo, a section link, a bell with
// the unread count and empty space, and links to another site and to mail, all where the
// desktop bridge adapts or intercepts them. It runs the calls a test queues, like a command
// page, so that a test can measure it and make it notify.

export const BRIDGE_PATH = '/__bridge';
export const BRIDGE_TITLE = 'Bridge | Stand-in Service';

function bridgePage() {
  return drivenPage({
    title: BRIDGE_TITLE,
    body: `<header id="bar" style="position: fixed; top: 0; left: 0; right: 0; height: 56px; padding: 0 16px;
    display: flex; align-items: center; gap: 12px; background: #f6f6f8; border-bottom: 1px solid #ddd">
  <svg id="logo" width="32" height="32" viewBox="0 0 32 32"><circle cx="16" cy="16" r="14" fill="#3a7"/></svg>
  <strong>Lumeq</strong>
  <nav><a id="schedules" href="/schedules?from=link">Schedules</a></nav>
  <span style="flex: 1"></span>
  <button id="bell" aria-label="Notifications (0 unread)">Bell</button>
</header>
<main class="content" style="padding-top: 96px"><h1>Bridge</h1>
<p><a id="foreign" href="https://example.org/shift-guide">Shift guide</a></p>
<p><a id="mail" href="mailto:team@example.org?subject=Swap">Mail the team</a></p></main>`
  });
}

export function startStandIn(settings, options) {
  return new StandIn(settings, options).start();
}
