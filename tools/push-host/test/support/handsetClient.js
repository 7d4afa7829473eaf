// A Socket.IO 0.9 client that connects the way the handset does: the
// revision-1 handshake over HTTP, then WebSocket in its early form (hixie-75:
// no handshake keys, text frames between a 0x00 and a 0xFF byte). Tests use
// it to act as the handset and to send packets the real client never would.
'use strict';

const { EventEmitter } = require('events');
const http = require('http');
const net = require('net');

// Only how long a failure waits: a quiet machine answers in milliseconds.
const defaultWaitMs = 30000;

// type:id(+)?:endpoint(:data)?
const packetPattern = /^([0-9]+):([0-9]*)(\+)?:([^:]*):?([\s\S]*)$/;

function parsePacket(text) {
  const pieces = packetPattern.exec(text);
  if (!pieces) return { type: 'garbled', text };
  const types = ['disconnect', 'connect', 'heartbeat', 'message', 'json', 'event', 'ack', 'error', 'noop'];
  const packet = {
    type: types[Number(pieces[1])] || 'unknown',
    id: pieces[2],
    dataAck: pieces[3] === '+',
    endpoint: pieces[4],
    data: pieces[5],
    text,
  };
  if (packet.type === 'event') {
    try {
      const event = JSON.parse(packet.data);
      packet.name = event.name;
      packet.args = event.args;
    } catch (error) {
      packet.name = undefined;
    }
  }
  return packet;
}

function handshake(baseUrl, timeoutMs) {
  return new Promise((resolve, reject) => {
    const request = http.get(new URL(`socket.io/1/?t=${Date.now()}`, baseUrl), (response) => {
      let body = '';
      response.setEncoding('utf8');
      response.on('data', (chunk) => { body += chunk; });
      response.on('end', () => {
        if (response.statusCode !== 200) {
          reject(new Error(`handshake answered ${response.statusCode}: ${body}`));
          return;
        }
        const [sid, heartbeatTimeout, closeTimeout, transports] = body.split(':');
        resolve({ sid, heartbeatTimeout, closeTimeout, transports: (transports || '').split(','), text: body });
      });
    });
    request.setTimeout(timeoutMs, () => request.destroy(new Error('handshake timed out')));
    request.on('error', reject);
  });
}

class HandsetClient extends EventEmitter {
  constructor(socket, handshakeAnswer, options) {
    super();
    this.socket = socket;
    this.handshake = handshakeAnswer;
    this.answerHeartbeats = options.answerHeartbeats !== false;
    this.packets = []; // every packet received, in order
    this.unread = []; // packets not yet taken by nextPacket
    this.pending = Buffer.alloc(0);
    this.isClosed = false;
    this.closed = new Promise((resolve) => {
      socket.on('close', () => {
        this.isClosed = true;
        this.emit('changed');
        resolve();
      });
    });
    socket.on('error', () => {});
    socket.on('data', (chunk) => this.receive(chunk));
  }

  // Connects to a push host at baseUrl ("http://127.0.0.1:PORT/").
  static async connect(baseUrl, options = {}) {
    const timeoutMs = options.timeoutMs || defaultWaitMs;
    const answer = await handshake(baseUrl, timeoutMs);
    const url = new URL(baseUrl);
    const socket = net.connect(Number(url.port), url.hostname);
    const head = await new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        socket.destroy();
        reject(new Error('websocket upgrade timed out'));
      }, timeoutMs);
      let received = Buffer.alloc(0);
      const onData = (chunk) => {
        received = Buffer.concat([received, chunk]);
        const end = received.indexOf('\r\n\r\n');
        if (end < 0) return;
        clearTimeout(timer);
        socket.off('data', onData);
        resolve({ headers: received.subarray(0, end).toString('latin1'), rest: received.subarray(end + 4) });
      };
      socket.on('data', onData);
      socket.once('error', (error) => {
        clearTimeout(timer);
        reject(error);
      });
      socket.once('connect', () => {
        socket.write([
          `GET /socket.io/1/websocket/${answer.sid} HTTP/1.1`,
          'Upgrade: WebSocket',
          'Connection: Upgrade',
          `Host: ${url.host}`,
          `Origin: http://${url.host}`,
          '', '',
        ].join('\r\n'));
      });
    });
    if (!/^HTTP\/1\.1 101 /.test(head.headers)) {
      socket.destroy();
      throw new Error(`websocket upgrade refused: ${head.headers.split('\r\n')[0]}`);
    }
    const client = new HandsetClient(socket, answer, options);
    client.upgradeHeaders = head.headers;
    if (head.rest.length) client.receive(head.rest);
    return client;
  }

  receive(chunk) {
    this.pending = Buffer.concat([this.pending, chunk]);
    for (;;) {
      const start = this.pending.indexOf(0x00);
      if (start < 0) return;
      const end = this.pending.indexOf(0xff, start + 1);
      if (end < 0) return;
      const text = this.pending.subarray(start + 1, end).toString('utf8');
      this.pending = this.pending.subarray(end + 1);
      const packet = parsePacket(text);
      if (packet.type === 'heartbeat' && this.answerHeartbeats) this.sendText('2::');
      this.packets.push(packet);
      this.unread.push(packet);
      this.emit('changed');
    }
  }

  sendText(text) {
    if (this.isClosed) return;
    const body = Buffer.from(text, 'utf8');
    this.socket.write(Buffer.concat([Buffer.from([0x00]), body, Buffer.from([0xff])]));
  }

  sendRawBytes(bytes) {
    if (!this.isClosed) this.socket.write(bytes);
  }

  sendEvent(name, ...args) {
    this.sendText(`5:::${JSON.stringify({ name, args })}`);
  }

  acknowledge(packetId, args) {
    this.sendText(`6:::${packetId}+${JSON.stringify(args)}`);
  }

  // Resolves with the first unread packet that matches, or rejects after
  // timeoutMs; packets before it stay unread.
  nextPacket(matches, timeoutMs = defaultWaitMs, what = 'a packet') {
    return new Promise((resolve, reject) => {
      const look = () => {
        const index = this.unread.findIndex(matches);
        if (index >= 0) {
          const [packet] = this.unread.splice(index, 1);
          finish();
          resolve(packet);
          return true;
        }
        return false;
      };
      const timer = setTimeout(() => {
        finish();
        reject(new Error(`no ${what} within ${timeoutMs} ms; got ${JSON.stringify(this.packets.map((p) => p.text))}`));
      }, timeoutMs);
      const finish = () => {
        clearTimeout(timer);
        this.off('changed', look);
      };
      if (!look()) this.on('changed', look);
    });
  }

  nextEvent(name, timeoutMs = defaultWaitMs) {
    return this.nextPacket((packet) => packet.type === 'event' && packet.name === name, timeoutMs, `"${name}" event`);
  }

  waitClosed(timeoutMs = defaultWaitMs) {
    let timer;
    return Promise.race([
      this.closed.then(() => clearTimeout(timer)),
      new Promise((resolve, reject) => {
        timer = setTimeout(() => reject(new Error(`the connection stayed open for ${timeoutMs} ms`)), timeoutMs);
      }),
    ]);
  }

  close() {
    this.socket.destroy();
  }
}

module.exports = { HandsetClient, parsePacket };
