// A stand-in for the service and for the shell's asset origin, all on 127.0.0.1:
//  - an HTTPS origin for every host the browser tunnels to it (the service domain, its app
//    hosts, any other host), whose probe endpoint can answer, fail or hang on demand;
//  - a CONNECT proxy that the browser reaches through the https_proxy variable, so the
//    service's real host names need no DNS entry;
//  - a plain HTTP origin that serves the harness pages (the launch page among them).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

const PROBE_PATH = '/favicon.ico';

function makeCertificate(dir) {
  const key = path.join(dir, 'key.pem');
  const cert = path.join(dir, 'cert.pem');
  execFileSync('openssl', [
    'req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
    '-keyout', key, '-out', cert, '-days', '2', '-subj', '/CN=stand-in',
  ], { stdio: 'ignore' });
  return { key: fs.readFileSync(key), cert: fs.readFileSync(cert) };
}

function listen(server) {
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server.address().port)));
}

export async function startStandIn() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tm-web-'));
  const sockets = new Set();
  const held = [];
  const servicePages = new Map();
  const localPages = new Map();

  const standIn = {
    dir,
    // 'answer' (with probeStatus), 'close' (the connection drops) or 'hang' (no response
    // until release).
    probeMode: 'answer',
    probeStatus: 204,
    requests: [],

    // Distinct probe requests in arrival order; a request the network layer repeats on a
    // fresh connection carries the same time stamp and counts once.
    probes() {
      const seen = new Set();
      return this.requests.filter((r) => {
        if (r.path !== PROBE_PATH || seen.has(r.url)) return false;
        seen.add(r.url);
        return true;
      });
    },

    setServicePage(host, pathname, html) {
      servicePages.set(host + pathname, html);
    },

    setLocalPage(pathname, html) {
      localPages.set(pathname, html);
    },

    release(status = 204) {
      for (const res of held.splice(0)) {
        if (!res.destroyed) res.writeHead(status).end();
      }
    },

    reset() {
      for (const res of held.splice(0)) res.destroy();
      this.requests.length = 0;
      this.probeMode = 'answer';
      this.probeStatus = 204;
      servicePages.clear();
      localPages.clear();
    },
  };

  const service = https.createServer(makeCertificate(dir), (req, res) => {
    const url = new URL(req.url, `https://${req.headers.host}`);
    standIn.requests.push({ host: req.headers.host, path: url.pathname, url: req.url, at: Date.now() });
    if (url.pathname === PROBE_PATH) {
      if (standIn.probeMode === 'close') return req.socket.destroy();
      if (standIn.probeMode === 'hang') return void held.push(res);
      return void res.writeHead(standIn.probeStatus, { 'cache-control': 'no-store' }).end();
    }
    const page = servicePages.get(url.hostname + url.pathname)
      ?? `<!doctype html><title>service page</title><p>${url.hostname}${url.pathname}</p>`;
    res.writeHead(200, { 'content-type': 'text/html; charset=utf-8', 'cache-control': 'no-store' }).end(page);
  });
  service.on('secureConnection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  const servicePort = await listen(service);

  const proxy = http.createServer((req, res) => res.writeHead(502).end());
  proxy.on('connect', (req, client, head) => {
    const upstream = net.connect(servicePort, '127.0.0.1', () => {
      client.write('HTTP/1.1 200 Connection Established\r\n\r\n');
      upstream.write(head);
      upstream.pipe(client);
      client.pipe(upstream);
    });
    upstream.on('error', () => client.destroy());
    client.on('error', () => upstream.destroy());
    sockets.add(client);
    client.on('close', () => sockets.delete(client));
  });
  const proxyPort = await listen(proxy);

  const local = http.createServer((req, res) => {
    const { pathname } = new URL(req.url, 'http://127.0.0.1');
    const page = localPages.get(pathname);
    if (page === undefined) return void res.writeHead(404).end();
    res.writeHead(200, { 'content-type': 'text/html; charset=utf-8', 'cache-control': 'no-store' }).end(page);
  });
  const localPort = await listen(local);

  standIn.localOrigin = `http://127.0.0.1:${localPort}`;
  // What the browser's environment needs so that https goes through the proxy and the local
  // origin does not.
  standIn.browserEnv = {
    GIO_USE_PROXY_RESOLVER: 'libproxy',
    https_proxy: `http://127.0.0.1:${proxyPort}`,
    http_proxy: `http://127.0.0.1:${proxyPort}`,
    no_proxy: '127.0.0.1,localhost',
  };
  standIn.close = async () => {
    standIn.reset();
    for (const socket of sockets) socket.destroy();
    await Promise.all([service, proxy, local].map((s) => new Promise((resolve) => s.close(resolve))));
    fs.rmSync(dir, { recursive: true, force: true });
  };
  return standIn;
}
