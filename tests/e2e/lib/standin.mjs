// The stand-in service: an HTTPS server that answers for the service domain and its two app
// hosts, a plain-HTTP twin that redirects to https like the real service, and the CONNECT
// proxy through which the test build of the shell sends all of its traffic.
//
// Everything a test needs to observe is recorded here: each request, each reachability probe,
// each report a page posts about itself, and each tunnel the proxy opened or refused.

import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { mkdtemp, readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import https from 'node:https';
import http from 'node:http';
import net from 'node:net';
import { renderPage } from './pages.mjs';
import { waitFor, sleep } from './wait.mjs';

const run = promisify(execFile);

export const DEFAULT_SETTINGS = {
  serviceDomain: 'tallowmere.test',
  lumeqHost: 'lumeq.tallowmere.test',
  vorrelHost: 'vorrel.tallowmere.test'
};

// A certificate for the service domain and every subdomain, made fresh for each run so that
// nothing secret is ever kept in the repository.
export async function makeCertificate(dir, domain) {
  const cert = path.join(dir, 'standin-cert.pem');
  const key = path.join(dir, 'standin-key.pem');
  await run('openssl', [
    'req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
    '-keyout', key, '-out', cert, '-days', '2', '-subj', `/CN=${domain}`,
    '-addext', `subjectAltName=DNS:${domain},DNS:*.${domain}`
  ]);
  return { cert, key };
}

function hostOf(req) {
  const raw = (req.headers.host || '').toLowerCase();
  return raw.replace(/:\d+$/, '').replace(/\.$/, '');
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

export class StandIn {
  constructor(settings = DEFAULT_SETTINGS) {
    this.settings = { ...DEFAULT_SETTINGS, ...settings };
    this.up = true;
    // Milliseconds the stand-in sits on a reachability probe before answering, to keep the
    // launch page on screen long enough to be seen.
    this.probeDelay = 0;
    this.requests = [];
    this.probes = [];
    this.reports = [];
    this.tunnels = [];
    this.sockets = new Set();
  }

  // The hosts the stand-in answers for; everything else is refused by the proxy.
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
    for (const server of [this.https, this.http, this.proxy]) {
      server.on('connection', (socket) => {
        this.sockets.add(socket);
        socket.on('close', () => this.sockets.delete(socket));
      });
      await new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(0, '127.0.0.1', resolve);
      });
    }
    this.httpsPort = this.https.address().port;
    this.httpPort = this.http.address().port;
    this.proxyUrl = `http://127.0.0.1:${this.proxy.address().port}`;
    return this;
  }

  // Going down cuts every open connection too, as a dropped network would.
  setUp(up) {
    this.up = up;
    if (!up) {
      for (const socket of this.sockets) {
        if (socket.server !== this.proxy) socket.destroy();
      }
    }
  }

  async handle(req, res, scheme) {
    const host = hostOf(req);
    const url = new URL(req.url, `${scheme}://${host || this.settings.serviceDomain}`);
    const entry = {
      time: Date.now(),
      scheme,
      method: req.method,
      host,
      path: url.pathname,
      search: url.search,
      up: this.up,
      userAgent: req.headers['user-agent'] || ''
    };
    this.requests.push(entry);
    const probe = url.pathname === '/favicon.ico' && url.searchParams.has('tm-desktop-check');
    if (probe) this.probes.push({ ...entry, check: url.searchParams.get('tm-desktop-check') });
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
    const page = renderPage({ host, path: url.pathname }, this.settings);
    res.writeHead(page.status, {
      'content-type': page.type,
      'cache-control': 'no-store',
      'content-length': Buffer.byteLength(page.body)
    });
    res.end(req.method === 'HEAD' ? undefined : page.body);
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
    const [host, portText] = target.split(':');
    const port = Number(portText);
    const allowed = this.serves(host) && port === 443;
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

  async close() {
    for (const socket of this.sockets) socket.destroy();
    await Promise.all(
      [this.https, this.http, this.proxy].filter(Boolean).map((s) => new Promise((r) => s.close(() => r())))
    );
  }
}

export async function startStandIn(settings) {
  return new StandIn(settings).start();
}
