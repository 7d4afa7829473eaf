// Plays the handset's side of the push channel for the service tests: it
// connects to the push host with the real socket.io-client 0.9, identifies
// itself with a session token when asked ("getId"), says "identified" and
// then prints each pushed "toDevice beginTransfer" as one JSON line.
//
//   node push-handset.js CLIENT_MODULE PORT TOKEN PREFIX
'use strict';

const crypto = require('crypto');

const [clientModule, port, token, prefix] = process.argv.slice(2);
const io = require(clientModule);

const socket = io.connect(`http://127.0.0.1:${port}`, {
  transports: ['websocket'],
  'force new connection': true,
  reconnect: false,
});

// "getId" carries no data, so the acknowledgement is the only argument.
socket.on('getId', (...args) => {
  const acknowledge = args[args.length - 1];
  const sig = crypto.createHash('md5').update(prefix + token).digest('hex');
  acknowledge({ device: '1', token, sig });
  process.stdout.write('identified\n');
});

socket.on('toDevice beginTransfer', (push) => {
  process.stdout.write(`${JSON.stringify(push)}\n`);
});

socket.on('error', (error) => {
  process.stderr.write(`push-handset: ${error}\n`);
  process.exit(1);
});

// Never outlive the test that started it.
setTimeout(() => process.exit(0), 20000);
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
