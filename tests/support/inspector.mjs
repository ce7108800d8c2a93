// Runs scripts in a page of the shell through WebKit's own remote inspector, for the one page
// the stand-in cannot serve: the shell's launch page, which comes from the binary's assets.
// WebKitGTK starts the inspector's HTTP server when WEBKIT_INSPECTOR_HTTP_SERVER names an
// address (INSPECTOR_VARIABLE); the shell itself has no hook for it. A script run this way runs
// in the page's own world, exactly as the page's own script would.
//
// The server lists its targets on an HTML page and speaks the inspector protocol over a
// WebSocket per target; node 20 has no WebSocket client, so the few frames needed are written
// here (RFC 6455: masked text frames out, unmasked frames in).

import http from 'node:http';
import net from 'node:net';
import { randomBytes } from 'node:crypto';
import { sleep, waitFor } from './wait.mjs';

export const INSPECTOR_VARIABLE = 'WEBKIT_INSPECTOR_HTTP_SERVER';

// A free port on the loopback interface for the inspector's server.
export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function get(url) {
  return new Promise((resolve, reject) => {
    http.get(url, (res) => {
      let body = '';
      res.setEncoding('utf8');
      res.on('data', (d) => (body += d));
      res.on('end', () => resolve(body));
    }).on('error', reject);
  });
}

function unescapeHtml(text) {
  return text.replace(/&(#\d+|amp|lt|gt|quot|apos);/g, (m, e) =>
    ({ amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" })[e] ?? String.fromCharCode(Number(e.slice(1))));
}

// The inspectable pages: { title, url, socket } where socket is the WebSocket path.
export async function listTargets(port) {
  const html = await get(`http://127.0.0.1:${port}/`);
  const targets = [];
  const row = /<div class="targetname">(.*?)<\/div><div class="targeturl">(.*?)<\/div>.*?ws=' \+ window\.location\.host \+ '([^']+)'/g;
  for (const m of html.matchAll(row)) {
    targets.push({ title: unescapeHtml(m[1]), url: unescapeHtml(m[2]), socket: m[3] });
  }
  return targets;
}

class Socket {
  static open(port, path) {
    return new Promise((resolve, reject) => {
      const socket = net.connect(port, '127.0.0.1');
      const key = randomBytes(16).toString('base64');
      let head = Buffer.alloc(0);
      const onData = (chunk) => {
        head = Buffer.concat([head, chunk]);
        const end = head.indexOf('\r\n\r\n');
        if (end === -1) return;
        socket.off('data', onData);
        const status = head.subarray(0, head.indexOf('\r\n')).toString();
        if (!/^HTTP\/1\.1 101/.test(status)) {
          socket.destroy();
          reject(new Error(`the inspector refused the WebSocket: ${status}`));
          return;
        }
        resolve(new Socket(socket, head.subarray(end + 4)));
      };
      socket.on('data', onData);
      socket.once('error', reject);
      socket.write(
        `GET ${path} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n` +
          `Sec-WebSocket-Key: ${key}\r\nSec-WebSocket-Version: 13\r\n\r\n`
      );
    });
  }

  constructor(socket, rest) {
    this.socket = socket;
    this.buffer = Buffer.alloc(0);
    this.fragments = [];
    this.onMessage = () => {};
    this.closed = new Promise((resolve) => socket.once('close', resolve));
    socket.on('data', (chunk) => this.receive(chunk));
    socket.on('error', () => {});
    if (rest.length) this.receive(rest);
  }

  receive(chunk) {
    this.buffer = Buffer.concat([this.buffer, chunk]);
    for (;;) {
      if (this.buffer.length < 2) return;
      const fin = (this.buffer[0] & 0x80) !== 0;
      const opcode = this.buffer[0] & 0x0f;
      let length = this.buffer[1] & 0x7f;
      let offset = 2;
      if (length === 126) {
        if (this.buffer.length < 4) return;
        length = this.buffer.readUInt16BE(2);
        offset = 4;
      } else if (length === 127) {
        if (this.buffer.length < 10) return;
        length = Number(this.buffer.readBigUInt64BE(2));
        offset = 10;
      }
      if (this.buffer.length < offset + length) return;
      const payload = this.buffer.subarray(offset, offset + length);
      this.buffer = this.buffer.subarray(offset + length);
      if (opcode === 0x8) {
        this.socket.end();
        return;
      }
      if (opcode === 0x9) {
        this.send(payload, 0xa);
        continue;
      }
      if (opcode === 0x1 || opcode === 0x0) {
        this.fragments.push(payload);
        if (fin) {
          const text = Buffer.concat(this.fragments).toString('utf8');
          this.fragments = [];
          this.onMessage(text);
        }
      }
    }
  }

  send(data, opcode = 0x1) {
    const payload = Buffer.isBuffer(data) ? data : Buffer.from(data, 'utf8');
    const mask = randomBytes(4);
    let header;
    if (payload.length < 126) {
      header = Buffer.from([0x80 | opcode, 0x80 | payload.length]);
    } else if (payload.length < 65536) {
      header = Buffer.alloc(4);
      header[0] = 0x80 | opcode;
      header[1] = 0x80 | 126;
      header.writeUInt16BE(payload.length, 2);
    } else {
      header = Buffer.alloc(10);
      header[0] = 0x80 | opcode;
      header[1] = 0x80 | 127;
      header.writeBigUInt64BE(BigInt(payload.length), 2);
    }
    const masked = Buffer.from(payload);
    for (let i = 0; i < masked.length; i++) masked[i] ^= mask[i % 4];
    this.socket.write(Buffer.concat([header, mask, masked]));
  }

  // A close frame first: the inspector ends its session for the page only then, and takes
  // no new one before.
  close() {
    if (this.socket.destroyed) return this.closed;
    this.send(Buffer.alloc(0), 0x8);
    setTimeout(() => this.socket.destroy(), 1000).unref();
    return this.closed;
  }
}

// One inspected page. The connection multiplexes the page's targets: the protocol's commands
// go to the page target it announces, wrapped in Target.sendMessageToTarget, and a page that
// moves to another web process announces its new target on the same connection.
export class InspectedPage {
  // The inspector sometimes announces nothing to a new connection (one made right after
  // another closed, or while the page is being set up); such a connection is closed and made
  // again.
  static async connect(port, target, { attempts = 5 } = {}) {
    for (let attempt = 1; ; attempt++) {
      const page = new InspectedPage(await Socket.open(port, target.socket), target);
      try {
        await waitFor(() => page.targetId, { timeout: 3000, what: `the inspector to announce the page target of ${target.url}` });
        return page;
      } catch (error) {
        await page.close();
        if (attempt >= attempts) throw error;
        await sleep(500);
      }
    }
  }

  constructor(socket, target) {
    this.socket = socket;
    this.target = target;
    this.targetId = null;
    this.nextId = 0;
    this.pending = new Map();
    // The wrappers' own ids, apart from the ids of the commands they carry.
    this.wrappers = new Map();
    this.nextWrapper = 0;
    socket.onMessage = (text) => this.receive(JSON.parse(text));
  }

  receive(message) {
    if (message.method === 'Target.targetCreated') {
      const info = message.params.targetInfo;
      if (info.type === 'page' && !this.targetId) this.targetId = info.targetId;
    } else if (message.method === 'Target.didCommitProvisionalTarget') {
      this.targetId = message.params.newTargetId;
    } else if (message.method === 'Target.dispatchMessageFromTarget') {
      this.receive({ ...JSON.parse(message.params.message), fromTarget: true });
    } else if (message.fromTarget) {
      const { resolve, reject } = this.pending.get(message.id) ?? {};
      this.pending.delete(message.id);
      if (message.error) reject?.(new Error(`inspector: ${message.error.message}`));
      else resolve?.(message.result);
    } else if (this.wrappers.has(message.id)) {
      const inner = this.wrappers.get(message.id);
      this.wrappers.delete(message.id);
      // The wrapper itself failed (no such target): the command it carried gets no answer.
      if (message.error) {
        const { reject } = this.pending.get(inner) ?? {};
        this.pending.delete(inner);
        reject?.(new Error(`inspector: ${message.error.message}`));
      }
    }
  }

  // A command to the page target; its result, or a rejection after `timeout` ms (a page that
  // went away answers nothing).
  command(method, params = {}, timeout = 15000) {
    const id = ++this.nextId;
    const inner = JSON.stringify({ id, method, params });
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`inspector: no answer to ${method} within ${timeout / 1000} s`));
      }, timeout);
      this.pending.set(id, {
        resolve: (value) => (clearTimeout(timer), resolve(value)),
        reject: (error) => (clearTimeout(timer), reject(error))
      });
      const wrapper = ++this.nextWrapper;
      this.wrappers.set(wrapper, id);
      this.socket.send(JSON.stringify({
        id: wrapper,
        method: 'Target.sendMessageToTarget',
        params: { targetId: this.targetId, message: inner }
      }));
    });
  }

  // Evaluates the expression in the page and gives its value (awaited when it is a promise),
  // as JSON; a thrown error rejects.
  async evaluate(expression) {
    const { result, wasThrown } = await this.command('Runtime.evaluate', {
      expression,
      returnByValue: false,
      doNotPauseOnExceptionsAndMuteConsole: true
    });
    let value = result;
    let thrown = wasThrown;
    if (!thrown && result.type === 'object' && result.className === 'Promise') {
      ({ result: value, wasThrown: thrown } = await this.command('Runtime.awaitPromise', {
        promiseObjectId: result.objectId,
        returnByValue: true
      }));
    } else if (!thrown && result.objectId) {
      ({ result: value } = await this.command('Runtime.callFunctionOn', {
        objectId: result.objectId,
        functionDeclaration: 'function () { return this; }',
        returnByValue: true
      }));
    }
    if (thrown) throw new Error(`in the page: ${value.description ?? JSON.stringify(value)}`);
    return value.value;
  }

  // window.__shellIpc.invoke(cmd, args) in the page: { ok: true, value } or
  // { ok: false, error }, as a command page reports it (stand-in.mjs, Driver).
  invoke(cmd, args) {
    return this.evaluate(`window.__shellIpc.invoke(${JSON.stringify(cmd)}, ${JSON.stringify(args)}).then(
      (value) => ({ ok: true, value: value === undefined ? null : value }),
      (error) => ({ ok: false, error: String(error && error.message || error) }))`);
  }

  // The same call without waiting for its answer, for calls that take the page away.
  fire(cmd, args) {
    return this.evaluate(`void window.__shellIpc.invoke(${JSON.stringify(cmd)}, ${JSON.stringify(args)}).catch(() => {})`);
  }

  close() {
    return this.socket.close();
  }
}
