#!/usr/bin/env node
// The local push host: a Socket.IO 0.9 server that plays the desktop web
// site's side of the handset's push channel. It asks every handset that
// connects to identify itself, pushes themes to an identified handset when a
// test (or the local theme service) asks over the control endpoints, and
// records what the handset reports back so that tests can read it.
//
//   node push-host.js --settings FILE [--port N] [--heartbeat-interval S]
//                     [--heartbeat-timeout S] [--close-timeout S] [--chatter MS]
// --chatter sends every identified handset a harmless "chatter" event every
// MS milliseconds, so that a test can find the handset's push thread busy
// reading whenever the handset ends.
//
// It prints exactly one line on standard output once it listens; everything
// else goes to standard error. It never prints the signing prefix or a token.
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const http = require('http');

const usage = 'usage: push-host.js --settings FILE [--port N] [--heartbeat-interval S] '
  + '[--heartbeat-timeout S] [--close-timeout S] [--chatter MS]';

// Largest control request body we read; pushes are a few hundred bytes.
const maxBodyBytes = 1024 * 1024;

function fail(message) {
  process.stderr.write(`push-host: ${message}\n`);
  process.exit(2);
}

function note(message) {
  process.stderr.write(`push-host: ${message}\n`);
}

function parseArguments(argv) {
  const options = {};
  const numeric = {
    '--port': 'port',
    '--heartbeat-interval': 'heartbeatInterval',
    '--heartbeat-timeout': 'heartbeatTimeout',
    '--close-timeout': 'closeTimeout',
    '--chatter': 'chatter',
  };
  for (let index = 0; index < argv.length; index += 1) {
    const name = argv[index];
    const value = argv[index + 1];
    if (name === '--help' || name === '-h') {
      process.stdout.write(`${usage}\n`);
      process.exit(0);
    }
    if (value === undefined) fail(`${name} needs a value\n${usage}`);
    index += 1;
    if (name === '--settings') {
      options.settings = value;
    } else if (numeric[name]) {
      if (!/^\d+$/.test(value)) fail(`${name} takes a whole number, not "${value}"`);
      options[numeric[name]] = Number(value);
    } else {
      fail(`unknown option ${name}\n${usage}`);
    }
  }
  if (!options.settings) fail(`--settings is required\n${usage}`);
  if (options.port !== undefined && options.port > 65535) fail('--port is out of range');
  for (const key of ['heartbeatInterval', 'heartbeatTimeout', 'closeTimeout']) {
    if (options[key] === 0) fail('heartbeat and close times must be at least one second');
  }
  return options;
}

function readSettings(path) {
  let text;
  try {
    text = fs.readFileSync(path, 'utf8');
  } catch (error) {
    fail(`cannot read the settings file ${path}: ${error.message}`);
  }
  let settings;
  try {
    settings = JSON.parse(text);
  } catch (error) {
    // The parser's message quotes the text around the fault, which may be
    // the prefix itself.
    fail(`the settings file ${path} is not valid JSON`);
  }
  if (settings === null || typeof settings !== 'object' || Array.isArray(settings)) {
    fail(`the settings file ${path} does not hold a JSON object`);
  }
  if (typeof settings.push_prefix !== 'string' || settings.push_prefix === '') {
    fail(`the settings file ${path} has no push_prefix text`);
  }
  return settings;
}

function isPlainObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

function signatureFor(prefix, token) {
  return crypto.createHash('md5').update(prefix + token, 'utf8').digest('hex');
}

function signaturesMatch(expected, given) {
  if (typeof given !== 'string' || given.length !== expected.length) return false;
  return crypto.timingSafeEqual(Buffer.from(expected), Buffer.from(given));
}

// Checks the handset's answer to "getId": an argument list of one object
// carrying device "1", its session token and the signature of that token.
// Answers the token, or the reason for refusing.
function checkIdentity(prefix, args) {
  if (args.length !== 1 || !isPlainObject(args[0])) {
    return { refused: 'the answer is not a list of one object' };
  }
  const { device, token, sig } = args[0];
  if (device !== '1') return { refused: 'device is not "1"' };
  if (typeof token !== 'string' || token === '') return { refused: 'no token' };
  if (!signaturesMatch(signatureFor(prefix, token), sig)) {
    return { refused: 'the signature does not match the token' };
  }
  return { token };
}

class PushHost {
  constructor(prefix) {
    this.prefix = prefix;
    this.events = [];
    this.sockets = new Set(); // connected sockets, in connection order
  }

  record(event, token, data) {
    this.events.push({ event, token, data });
  }

  identifiedSockets(token) {
    return [...this.sockets].filter((socket) => socket.pushToken !== undefined
      && (token === undefined || socket.pushToken === token));
  }

  attach(io) {
    io.sockets.on('connection', (socket) => this.welcome(socket));
  }

  welcome(socket) {
    if (this.closeNew) {
      // A host that takes the connection and drops it at once.
      this.record('closed at once', null, {});
      socket.disconnect();
      return;
    }
    this.sockets.add(socket);
    let answered = false;

    // The callback must name a parameter: socket.io asks for a data
    // acknowledgement ("5:1+::") only when the callback's length is not 0.
    socket.emit('getId', (identity, ...more) => {
      if (answered) return;
      answered = true;
      const result = checkIdentity(this.prefix, [identity, ...more]);
      if (result.refused) {
        note(`refused a handset: ${result.refused}`);
        this.record('refused', null, { reason: result.refused });
        socket.disconnect();
        return;
      }
      socket.pushToken = result.token;
      note('identified a handset');
      this.record('identified', result.token, { device: '1' });
    });

    for (const name of ['fromDevice transferStatus', 'fromDevice cancelTransfer']) {
      socket.on(name, (data) => {
        this.record(name, socket.pushToken === undefined ? null : socket.pushToken,
          data === undefined ? null : data);
      });
    }

    socket.on('disconnect', (reason) => {
      this.sockets.delete(socket);
      const token = socket.pushToken === undefined ? null : socket.pushToken;
      this.record('disconnected', token, { reason: String(reason) });
    });
  }

  push(token, payload) {
    const targets = this.identifiedSockets(token);
    for (const socket of targets) socket.emit('toDevice beginTransfer', payload);
    return targets.length;
  }

  disconnect(token) {
    const targets = this.identifiedSockets(token);
    for (const socket of targets) socket.disconnect();
    return targets.length;
  }

  disconnectAll() {
    for (const socket of [...this.sockets]) socket.disconnect();
  }
}

function answer(response, status, body) {
  const text = JSON.stringify(body);
  response.writeHead(status, {
    'Content-Type': 'application/json',
    'Content-Length': Buffer.byteLength(text),
    'Cache-Control': 'no-store',
  });
  response.end(text);
}

function readJsonBody(request, done) {
  const chunks = [];
  let size = 0;
  let finished = false;
  const finish = (error, value) => {
    if (finished) return;
    finished = true;
    done(error, value);
  };
  request.on('data', (chunk) => {
    size += chunk.length;
    if (size > maxBodyBytes) {
      finish(new Error('the body is too large'));
      request.destroy();
      return;
    }
    chunks.push(chunk);
  });
  request.on('error', (error) => finish(error));
  request.on('end', () => {
    const text = Buffer.concat(chunks).toString('utf8');
    if (text.trim() === '') {
      finish(null, {});
      return;
    }
    let value;
    try {
      value = JSON.parse(text);
    } catch (error) {
      finish(new Error(`the body is not JSON: ${error.message}`));
      return;
    }
    if (!isPlainObject(value)) {
      finish(new Error('the body is not a JSON object'));
      return;
    }
    finish(null, value);
  });
}

// The payload of "toDevice beginTransfer": either the raw `data` a test
// wants to send (possibly malformed on purpose), or `apply` and `theme`,
// each only when given, so that a push without an apply flag can be tried.
function pushPayload(body) {
  if (Object.prototype.hasOwnProperty.call(body, 'data')) return body.data;
  const payload = {};
  if (body.apply !== undefined) payload.apply = body.apply;
  if (body.theme !== undefined) payload.theme = body.theme;
  return payload;
}

function controlRoutes(host) {
  return {
    'GET /control/events': (body, reply) => reply(200, { events: host.events }),
    'GET /control/devices': (body, reply) => reply(200, {
      devices: host.identifiedSockets().map((socket) => socket.pushToken),
    }),
    'POST /control/reset': (body, reply) => {
      const cleared = host.events.length;
      host.events = [];
      reply(200, { cleared });
    },
    'POST /control/push': (body, reply) => {
      if (typeof body.token !== 'string') {
        reply(400, { error: 'token must be a text' });
        return;
      }
      reply(200, { delivered: host.push(body.token, pushPayload(body)) });
    },
    'POST /control/close-new': (body, reply) => {
      host.closeNew = body.on === true;
      reply(200, { closeNew: host.closeNew });
    },
    'POST /control/disconnect': (body, reply) => {
      if (typeof body.token !== 'string') {
        reply(400, { error: 'token must be a text' });
        return;
      }
      reply(200, { disconnected: host.disconnect(body.token) });
    },
  };
}

function handleControl(routes, request, response) {
  const path = request.url.split('?')[0];
  const route = routes[`${request.method} ${path}`];
  const reply = (status, body) => answer(response, status, body);
  if (!route) {
    const known = Object.keys(routes).some((key) => key.endsWith(` ${path}`));
    reply(known ? 405 : 404, { error: known ? 'method not allowed' : 'not found' });
    return;
  }
  if (request.method === 'GET') {
    request.resume();
    route({}, reply);
    return;
  }
  readJsonBody(request, (error, body) => {
    if (error) {
      reply(400, { error: error.message });
      return;
    }
    route(body, reply);
  });
}

// socket.io 0.9 hands an acknowledgement's arguments straight to
// Function.apply, which throws when they are a text and drops an object's
// members. An acknowledgement that is no list reaches us as an empty one, so
// that the identity check refuses it; anything else that throws inside the
// library drops its packet, and the host stays up.
function guardPacketHandling(namespacePrototype) {
  const handlePacket = namespacePrototype.handlePacket;
  namespacePrototype.handlePacket = function guardedHandlePacket(sessionId, packet, ...rest) {
    if (packet && packet.type === 'ack' && !Array.isArray(packet.args)) packet.args = [];
    try {
      return handlePacket.call(this, sessionId, packet, ...rest);
    } catch (error) {
      note(`dropped a packet the socket library could not handle: ${error.message}`);
      return undefined;
    }
  };
}

function stderrLogger() {
  const write = (kind) => (...parts) => {
    process.stderr.write(`socket.io ${kind}: ${parts.map(String).join(' ')}\n`);
  };
  // Level 1 keeps warnings and errors only: the library's debug and info
  // lines would print packets, and with them tokens.
  return {
    level: 1, colors: false, enabled: true,
    log: write('log'), error: write('error'), warn: write('warn'), info() {}, debug() {},
  };
}

function main() {
  const options = parseArguments(process.argv.slice(2));
  const settings = readSettings(options.settings);
  const port = options.port !== undefined ? options.port : settings.push_port ?? 2389;
  if (!Number.isInteger(port) || port < 0 || port > 65535) fail('the push port is not a port number');

  let socketio;
  try {
    socketio = require('socket.io');
  } catch (error) {
    fail('the socket.io package is not installed here: run scripts/install-deps '
      + `(npm ci --prefix tools/push-host): ${error.message}`);
  }
  guardPacketHandling(require('socket.io/lib/namespace').prototype);

  const host = new PushHost(settings.push_prefix);
  const routes = controlRoutes(host);
  const server = http.createServer((request, response) => handleControl(routes, request, response));
  // Node's HTTP server forbids changing a connection's text encoding, even
  // after an upgrade has taken the connection away from it, and the early
  // WebSocket transport sets UTF-8 on the upgraded socket. Give upgraded
  // sockets their own setEncoding back before socket.io sees them.
  server.on('upgrade', (request, socket) => {
    if (Object.prototype.hasOwnProperty.call(socket, 'setEncoding')) delete socket.setEncoding;
    // An upgraded connection no longer belongs to the HTTP server, so nothing
    // would hear its errors; a handset that resets its connection would end
    // the host.
    socket.on('error', (error) => {
      note(`a handset's connection failed: ${error.code || error.message}`);
      socket.destroy();
    });
  });

  const ioSettings = {
    log: true,
    'log level': 1,
    logger: stderrLogger(),
    'browser client': false,
    'flash policy server': false,
    // The handset speaks WebSocket only, in its early form.
    transports: ['websocket'],
  };
  if (options.heartbeatInterval) ioSettings['heartbeat interval'] = options.heartbeatInterval;
  if (options.heartbeatTimeout) ioSettings['heartbeat timeout'] = options.heartbeatTimeout;
  if (options.closeTimeout) ioSettings['close timeout'] = options.closeTimeout;
  const io = socketio.listen(server, ioSettings);
  // socket.io reads its logger settings through getters; set the level again
  // so the library's own default does not win.
  io.set('log level', 1);
  host.attach(io);
  if (options.chatter) {
    let count = 0;
    setInterval(() => {
      count += 1;
      for (const socket of host.identifiedSockets()) socket.emit('chatter', { count: String(count) });
    }, options.chatter);
  }

  server.on('error', (error) => {
    note(`cannot listen on 127.0.0.1:${port}: ${error.message}`);
    process.exit(1);
  });
  server.listen(port, '127.0.0.1', () => {
    process.stdout.write(`listening on http://127.0.0.1:${server.address().port}/\n`);
  });

  let stopping = false;
  const stop = () => {
    if (stopping) return;
    stopping = true;
    host.disconnectAll();
    server.close(() => process.exit(0));
    if (typeof server.closeAllConnections === 'function') server.closeAllConnections();
    // Upgraded sockets are no longer the HTTP server's; do not wait on them.
    setTimeout(() => process.exit(0), 500).unref();
  };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
}

main();
