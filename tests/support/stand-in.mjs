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
//    page opened in a browser.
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
import { FAVICON, renderPage } from './pages.mjs';
import { waitFor, sleep } from './wait.mjs';

const run = promisify(execFile);

const PROBE_PATH = '/favicon.ico';
const PROBE_PARAMETER = 'tm-desktop-check';
const HTML = 'text/html; charset=utf-8';

async function makeCertificate(dir, domain) {
  const cert = path.join(dir, 'standin-cert.pem');
  const key = path.join(dir, 'standin-key.pem');
  await run('openssl', [
    'req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
    '-keyout', key, '-out', cert, '-days', '2', '-subj', `/CN=${domain}`,
    '-addext', `subjectAltName=DNS:${domain},DNS:*.${domain}`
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

export class StandIn {
  // settings: the build's (hosts the stand-in answers for). anyPort: tunnel to every port of
  // those hosts, not only 443, for pages that name a port.
  constructor(settings = buildSettings(), { anyPort = false } = {}) {
    this.settings = settings;
    this.anyPort = anyPort;
    this.sockets = new Set();
    this.held = [];
    this.servicePages = new Map();
    this.localPages = new Map();
    this.requests = [];
    this.probes = [];
    this.reports = [];
    this.tunnels = [];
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
    this.servicePages.clear();
    this.localPages.clear();
    for (const log of [this.requests, this.probes, this.reports, this.tunnels]) log.length = 0;
  }

  // The hosts the stand-in answers for; the proxy refuses everything else.
  serves(host) {
    const domain = this.settings.serviceDomain;
    const h = host.toLowerCase().replace(/\.$/, '');
    return h === domain || h.endsWith(`.${domain}`);
  }

  async start() {
    this.dir = await mkdtemp(path.join(tmpdir(), 'tm-standin-'));
    const { cert, key } = await makeCertificate(this.dir, this.settings.serviceDomain);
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
  // HTML page unless another media type is given.
  setServicePage(host, pathname, body, type = HTML) {
    this.servicePages.set(host + pathname, { body, type });
  }

  // A page at <localOrigin><pathname>.
  setLocalPage(pathname, html) {
    this.localPages.set(pathname, html);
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
    if (scheme === 'http') {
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

  send(res, { status, type, body }, headOnly = false) {
    const headers = { 'content-type': type, 'cache-control': 'no-store' };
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
      if (method === 'CONNECT') this.tunnel(client, target, rest);
      else this.forwardPlain(client, target, head);
    };
    client.on('data', onData);
    client.on('error', () => {});
  }

  tunnel(client, target, rest) {
    const colon = target.lastIndexOf(':');
    const host = target.slice(0, colon).replace(/^\[|\]$/g, '');
    const port = Number(target.slice(colon + 1));
    const allowed = this.serves(host) && (port === 443 || this.anyPort);
    this.tunnels.push({ time: Date.now(), host, port, allowed });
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
    } catch {}
    const allowed = host !== '' && this.serves(host);
    this.tunnels.push({ time: Date.now(), host, port: 80, allowed, plain: true });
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
    return { requests: this.requests, probes: this.probes, reports: this.reports, tunnels: this.tunnels };
  }

  async close() {
    for (const res of this.held.splice(0)) res.destroy();
    for (const socket of this.sockets) socket.destroy();
    await Promise.all(
      [this.https, this.http, this.proxy, this.local]
        .filter(Boolean)
        .map((s) => new Promise((resolve) => s.close(() => resolve())))
    );
    if (this.dir) await rm(this.dir, { recursive: true, force: true });
  }
}

export function startStandIn(settings, options) {
  return new StandIn(settings, options).start();
}
