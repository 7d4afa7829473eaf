'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, afterEach, before, describe, test } = require('node:test');

const { HandsetClient } = require('./support/handsetClient');
const { PushHostProcess, runHost, writeSettings, signature, prefix } = require('./support/pushHost');

const theme = { id: '4711', title: 'Midnight Glass', thumb: 'http://127.0.0.1:8080/thumbs/4711.png' };

// Connects as a handset and answers "getId" with the given argument list
// (by default the right identity for token).
async function connectAnswering(host, token, answer) {
  const client = await HandsetClient.connect(host.url);
  const getId = await client.nextEvent('getId');
  client.acknowledge(getId.id, answer || [{ device: '1', token, sig: signature(token) }]);
  return { client, getId };
}

async function identify(host, token) {
  const { client } = await connectAnswering(host, token);
  await host.eventually(() => host.devices(), (devices) => devices.includes(token), undefined,
    `${token} listed as a device`);
  return client;
}

describe('a running push host', () => {
  let host;
  let clients = [];
  const tokensSeen = [];

  const handset = async (token) => {
    tokensSeen.push(token);
    const client = await identify(host, token);
    clients.push(client);
    return client;
  };

  before(async () => {
    host = await PushHostProcess.start();
  });

  afterEach(async () => {
    for (const client of clients) client.close();
    clients = [];
    // Let the host see the closes before the next case resets its record.
    await host.eventually(() => host.devices(), (devices) => devices.length === 0, undefined, 'no devices');
    await host.post('control/reset', {});
  });

  after(async () => {
    const { code } = await host.stop();
    assert.equal(code, 0);
    // The host must keep the signing prefix and the handsets' tokens out of its output.
    const output = host.output();
    assert.ok(!output.includes(prefix), 'the output shows the signing prefix');
    for (const token of tokensSeen) assert.ok(!output.includes(token), `the output shows the token ${token}`);
  });

  test('asks every new connection to identify itself with a data acknowledgement', async () => {
    const client = await HandsetClient.connect(host.url);
    clients.push(client);
    assert.deepEqual(client.handshake.transports, ['websocket']);
    assert.equal(client.handshake.heartbeatTimeout, '60');
    assert.equal(client.handshake.closeTimeout, '60');
    const getId = await client.nextEvent('getId');
    assert.match(getId.id, /^[0-9]+$/);
    assert.equal(getId.dataAck, true, 'the handset answers with data, so the packet must ask for it');
    assert.ok(getId.args === undefined || getId.args.length === 0, 'getId carries no arguments');
  });

  test('a handset that signs its token is identified and listed as a device', async () => {
    await handset('session-token-1');
    assert.deepEqual(await host.devices(), ['session-token-1']);
    const events = await host.events();
    assert.deepEqual(events, [{ event: 'identified', token: 'session-token-1', data: { device: '1' } }]);
  });

  test('wrong identities are refused and their connections closed', async () => {
    const token = 'session-token-2';
    const right = signature(token);
    const cases = [
      { name: 'a wrong signature', answer: [{ device: '1', token, sig: signature('another-token') }] },
      { name: 'the signature in capitals', answer: [{ device: '1', token, sig: right.toUpperCase() }] },
      { name: 'the token alone signed', answer: [{ device: '1', token, sig: signature(token, '') }] },
      { name: 'a missing signature', answer: [{ device: '1', token }] },
      { name: 'device "2"', answer: [{ device: '2', token, sig: right }] },
      { name: 'device as a number', answer: [{ device: 1, token, sig: right }] },
      { name: 'no token', answer: [{ device: '1', sig: signature('') }] },
      { name: 'a token that is a number', answer: [{ device: '1', token: 7, sig: signature('7') }] },
      { name: 'an empty list', answer: [] },
      { name: 'two objects', answer: [{ device: '1', token, sig: right }, {}] },
      { name: 'a list holding a text', answer: ['token'] },
      { name: 'a text instead of a list', answer: 'token' },
      { name: 'an object instead of a list', answer: { device: '1', token, sig: right } },
    ];
    for (const { name, answer } of cases) {
      await host.post('control/reset', {});
      const { client } = await connectAnswering(host, token, answer);
      clients.push(client);
      await client.waitClosed().catch((error) => assert.fail(`${name}: ${error.message}`));
      const events = await host.eventually(() => host.events(),
        (list) => list.some((event) => event.event === 'disconnected'), undefined, `${name}: disconnected`);
      assert.equal(events[0].event, 'refused', name);
      assert.equal(events[0].token, null, name);
      assert.equal(typeof events[0].data.reason, 'string', name);
      assert.ok(!events.some((event) => event.event === 'identified'), name);
      assert.deepEqual(await host.devices(), [], name);
    }
  });

  test('the library\'s own 0.9 client, on the later WebSocket form, is identified and gets a push', async () => {
    const io = require('socket.io-client');
    const token = 'session-token-13';
    tokensSeen.push(token);
    const socket = io.connect(host.url, { transports: ['websocket'], 'force new connection': true, reconnect: false });
    try {
      socket.on('getId', (acknowledge) => acknowledge({ device: '1', token, sig: signature(token) }));
      const pushed = new Promise((resolve) => socket.on('toDevice beginTransfer', resolve));
      await host.eventually(() => host.devices(), (devices) => devices.includes(token));
      assert.deepEqual(await host.post('control/push', { token, apply: '1', theme }), { delivered: 1 });
      let timer;
      const payload = await Promise.race([pushed, new Promise((resolve, reject) => {
        timer = setTimeout(() => reject(new Error('no push within 3000 ms')), 3000);
      })]);
      clearTimeout(timer);
      assert.deepEqual(payload, { apply: '1', theme });
    } finally {
      socket.disconnect();
    }
  });

  test('a second answer to the same question changes nothing', async () => {
    const token = 'session-token-3';
    const { client, getId } = await connectAnswering(host, token);
    clients.push(client);
    await host.eventually(() => host.devices(), (devices) => devices.includes(token));
    client.acknowledge(getId.id, [{ device: '1', token: 'other', sig: 'bad' }]);
    client.sendEvent('fromDevice cancelTransfer', { theme: '1' });
    await host.eventually(() => host.events(), (events) => events.length === 2);
    assert.deepEqual((await host.events()).map((event) => event.event), ['identified', 'fromDevice cancelTransfer']);
    assert.equal(client.isClosed, false);
  });

  test('a pushed theme reaches the identified handset as "toDevice beginTransfer"', async () => {
    const client = await handset('session-token-4');
    const cases = [
      { name: 'apply and theme', body: { apply: '1', theme }, expected: { apply: '1', theme } },
      { name: 'no apply flag', body: { theme }, expected: { theme } },
      { name: 'apply "2"', body: { apply: '2', theme }, expected: { apply: '2', theme } },
      { name: 'raw data', body: { apply: '1', data: { apply: 1, theme: 'not an object' } },
        expected: { apply: 1, theme: 'not an object' } },
      { name: 'raw data that is a list', body: { data: [1, 2] }, expected: [1, 2] },
    ];
    for (const { name, body, expected } of cases) {
      const answer = await host.post('control/push', { token: 'session-token-4', ...body });
      assert.deepEqual(answer, { delivered: 1 }, name);
      const push = await client.nextEvent('toDevice beginTransfer');
      assert.deepEqual(push.args, [expected], name);
      assert.equal(push.id, '', `${name}: a push asks for no acknowledgement`);
    }
  });

  test('a push for another token reaches nobody', async () => {
    const client = await handset('session-token-5');
    assert.deepEqual(await host.post('control/push', { token: 'someone-else', apply: '1', theme }), { delivered: 0 });
    assert.deepEqual(await host.post('control/push', { token: '', apply: '1', theme }), { delivered: 0 });
    await assert.rejects(client.nextEvent('toDevice beginTransfer', 300));
  });

  test('a handset connected twice is listed twice and gets a push on each connection', async () => {
    const first = await handset('session-token-6');
    const second = await handset('session-token-6');
    assert.deepEqual(await host.devices(), ['session-token-6', 'session-token-6']);
    assert.deepEqual(await host.post('control/push', { token: 'session-token-6', apply: '1', theme }), { delivered: 2 });
    await first.nextEvent('toDevice beginTransfer');
    await second.nextEvent('toDevice beginTransfer');
  });

  test('status and cancel reports are recorded in arrival order with their texts', async () => {
    const client = await handset('session-token-7');
    const reports = [
      ['fromDevice transferStatus', { theme: '4711', status: '1', progress: '0.000000' }],
      ['fromDevice transferStatus', { theme: '4711', status: '1', progress: '0.500000' }],
      ['fromDevice transferStatus', { theme: '4711', status: '2', progress: '0.250000' }],
      ['fromDevice cancelTransfer', { theme: '12' }],
      ['fromDevice transferStatus', { theme: '4711', status: '3', progress: '1.000000' }],
      ['fromDevice transferStatus', { theme: 4711, extra: { nested: ['kept'] } }],
    ];
    for (const [name, data] of reports) client.sendEvent(name, data);
    client.sendEvent('some other event', { theme: '1' });
    client.sendEvent('fromDevice cancelTransfer');
    const expected = reports.map(([event, data]) => ({ event, token: 'session-token-7', data }));
    expected.push({ event: 'fromDevice cancelTransfer', token: 'session-token-7', data: null });
    const events = await host.eventually(() => host.events(), (list) => list.length >= expected.length + 1);
    assert.deepEqual(events.slice(1), expected);
  });

  test('reports from a connection that never identified are recorded without a token', async () => {
    const client = await HandsetClient.connect(host.url);
    clients.push(client);
    await client.nextEvent('getId');
    client.sendEvent('fromDevice cancelTransfer', { theme: '9' });
    const events = await host.eventually(() => host.events(), (list) => list.length === 1);
    assert.deepEqual(events, [{ event: 'fromDevice cancelTransfer', token: null, data: { theme: '9' } }]);
    assert.deepEqual(await host.devices(), []);
  });

  test('the disconnect control closes the handset\'s connection', async () => {
    const leaving = await handset('session-token-8');
    const staying = await handset('session-token-9');
    assert.deepEqual(await host.post('control/disconnect', { token: 'session-token-8' }), { disconnected: 1 });
    await leaving.waitClosed();
    assert.ok(leaving.packets.some((packet) => packet.type === 'disconnect'), 'the handset is told before the close');
    assert.deepEqual(await host.devices(), ['session-token-9']);
    const events = await host.eventually(() => host.events(),
      (list) => list.some((event) => event.event === 'disconnected'));
    assert.deepEqual(events.filter((event) => event.event === 'disconnected').map((event) => event.token),
      ['session-token-8']);
    assert.equal(staying.isClosed, false);
    assert.deepEqual(await host.post('control/disconnect', { token: 'session-token-8' }), { disconnected: 0 });
  });

  test('a handset that goes away is dropped from the devices and recorded', async () => {
    const client = await handset('session-token-10');
    client.close();
    await host.eventually(() => host.devices(), (devices) => devices.length === 0);
    const events = await host.eventually(() => host.events(),
      (list) => list.some((event) => event.event === 'disconnected'));
    assert.deepEqual(events.map((event) => [event.event, event.token]),
      [['identified', 'session-token-10'], ['disconnected', 'session-token-10']]);
  });

  test('reset clears the recorded events', async () => {
    await handset('session-token-11');
    assert.equal((await host.events()).length, 1);
    assert.deepEqual(await host.post('control/reset'), { cleared: 1 });
    assert.deepEqual(await host.events(), []);
    assert.deepEqual(await host.devices(), ['session-token-11'], 'reset keeps the connections');
  });

  test('bad control requests are answered with an error', async () => {
    const cases = [
      { method: 'POST', route: 'control/push', body: '{"token": "x", ', status: 400 },
      { method: 'POST', route: 'control/push', body: '[1, 2]', status: 400 },
      { method: 'POST', route: 'control/push', body: { apply: '1', theme }, status: 400 },
      { method: 'POST', route: 'control/push', body: { token: 5, apply: '1', theme }, status: 400 },
      { method: 'POST', route: 'control/disconnect', body: {}, status: 400 },
      { method: 'POST', route: 'control/push', body: 'x'.repeat(2 * 1024 * 1024), status: 400 },
      { method: 'GET', route: 'control/push', status: 405 },
      { method: 'POST', route: 'control/events', body: {}, status: 405 },
      { method: 'GET', route: 'control/nothing', status: 404 },
      { method: 'GET', route: '', status: 404 },
    ];
    for (const { method, route, body, status } of cases) {
      const answer = await host.request(method, route, body);
      assert.equal(answer.status, status, `${method} /${route}`);
      assert.equal(typeof answer.json.error, 'string', `${method} /${route}`);
    }
    assert.deepEqual(await host.devices(), []);
  });

  test('garbled packets from a handset are dropped and the host keeps serving', async () => {
    const client = await HandsetClient.connect(host.url);
    clients.push(client);
    const getId = await client.nextEvent('getId');
    const garbage = [
      '5:::not json',
      '5:::{"args": "not a list"}',
      '5:::{"name": "fromDevice transferStatus", "args": "text"}',
      '5:::null',
      '6:::999+[{}]',
      '6:::x',
      '7:::',
      'no packet at all',
      '',
      `6:::${getId.id}+"a text, not a list"`,
    ];
    for (const text of garbage) client.sendText(text);
    client.sendRawBytes(Buffer.from([0x00, 0xc3, 0x28, 0xff, 0x80, 0x81]));
    await new Promise((resolve) => setTimeout(resolve, 200));
    // The host still identifies a well-behaved handset.
    await handset('session-token-12');
  });
});

// Each case starts hosts of its own on free ports, so the cases run side by
// side: two of them wait out real heartbeats of a second or more.
describe('the push host process', { concurrency: true }, () => {
  const folders = [];
  const newFolder = () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'push-host-settings-'));
    folders.push(folder);
    return folder;
  };
  after(() => {
    for (const folder of folders) fs.rmSync(folder, { recursive: true, force: true });
  });

  test('the command line sets the heartbeat and close times', async () => {
    const host = await PushHostProcess.start(
      ['--heartbeat-interval', '1', '--heartbeat-timeout', '9', '--close-timeout', '7']);
    try {
      const client = await identify(host, 'session-token-20');
      assert.equal(client.handshake.heartbeatTimeout, '9');
      assert.equal(client.handshake.closeTimeout, '7');
      await client.nextPacket((packet) => packet.type === 'heartbeat', 3000, 'heartbeat');
      await client.nextPacket((packet) => packet.type === 'heartbeat', 3000, 'second heartbeat');
      assert.equal(client.isClosed, false, 'answered heartbeats keep the connection');
      client.close();
    } finally {
      await host.stop();
    }
  });

  test('a handset whose connection is reset, before or after it says goodbye, leaves the host serving', async () => {
    const host = await PushHostProcess.start();
    try {
      const sudden = await identify(host, 'session-token-30');
      sudden.socket.resetAndDestroy();
      // Saying goodbye and then resetting, at once or a moment later, is
      // what a handset that signs out and closes its socket does.
      for (const pause of [0, 1, 5, 20]) {
        const polite = await identify(host, `session-token-31-${pause}`);
        polite.sendText('0::');
        await new Promise((resolve) => setTimeout(resolve, pause));
        polite.socket.resetAndDestroy();
      }
      const again = await identify(host, 'session-token-32');
      assert.ok((await host.devices()).includes('session-token-32'));
      again.close();
    } finally {
      await host.stop();
    }
  });

  test('a handset that stops answering heartbeats is dropped', async () => {
    const host = await PushHostProcess.start(['--heartbeat-interval', '1', '--heartbeat-timeout', '1']);
    try {
      const { client } = await connectAnswering(host, 'session-token-21');
      client.answerHeartbeats = false;
      await client.waitClosed(30000);
      await host.eventually(() => host.devices(), (devices) => devices.length === 0);
    } finally {
      await host.stop();
    }
  });

  test('a stop signal ends the host promptly while a handset is connected', async () => {
    for (const signal of ['SIGTERM', 'SIGINT']) {
      const host = await PushHostProcess.start();
      const client = await identify(host, 'session-token-22');
      host.child.kill(signal);
      let timer;
      const ended = await Promise.race([host.exited, new Promise((resolve) => {
        timer = setTimeout(() => resolve({ code: 'still running after 2000 ms' }), 2000);
      })]);
      clearTimeout(timer);
      await host.stop();
      assert.equal(ended.code, 0, signal);
      await client.waitClosed();
    }
  });

  test('prints one line and nothing else on standard output', async () => {
    const host = await PushHostProcess.start();
    const client = await identify(host, 'session-token-23');
    client.close();
    await host.stop();
    assert.equal(host.stdout, `listening on ${host.url}\n`);
  });

  test('refuses to start without a usable settings file or arguments', async () => {
    const folder = newFolder();
    const valid = { push_prefix: prefix };
    const cases = [
      { name: 'no settings option', args: ['--port', '0'], message: /--settings/ },
      { name: 'a missing settings file', args: ['--port', '0', '--settings', path.join(folder, 'none.json')],
        message: /cannot read/ },
      { name: 'settings that are not JSON', settings: `{"push_prefix": "${prefix}" "push_port": 1}`,
        message: /not valid JSON/ },
      { name: 'settings that are a list', settings: '[]', message: /JSON object/ },
      { name: 'no prefix', settings: { push_port: 2389 }, message: /push_prefix/ },
      { name: 'an empty prefix', settings: { push_prefix: '' }, message: /push_prefix/ },
      { name: 'a port that is not a number', settings: valid, extra: ['--port', 'abc'], message: /whole number/ },
      { name: 'an unknown option', settings: valid, extra: ['--port', '0', '--verbose', '1'], message: /unknown option/ },
      { name: 'an option without its value', settings: valid, extra: ['--port'], message: /needs a value/ },
      { name: 'a zero close time-out', settings: valid, extra: ['--port', '0', '--close-timeout', '0'],
        message: /at least one second/ },
    ];
    for (const { name, args, settings, extra, message } of cases) {
      const argv = args || ['--settings', writeSettings(folder, settings), ...(extra || [])];
      const result = await runHost(argv);
      assert.equal(result.code, 2, `${name}: ${result.stderr}`);
      assert.match(result.stderr, message, name);
      assert.equal(result.stdout, '', name);
      assert.ok(!result.stderr.includes(prefix), `${name}: the prefix is printed`);
    }
  });

  test('a port already in use ends the host with an error', async () => {
    const folder = newFolder();
    const host = await PushHostProcess.start();
    try {
      const settingsFile = writeSettings(folder, { push_prefix: prefix });
      const result = await runHost(['--port', String(host.port), '--settings', settingsFile]);
      assert.equal(result.code, 1, result.stderr);
      assert.match(result.stderr, /cannot listen/);
      assert.equal(result.stdout, '');
    } finally {
      await host.stop();
    }
  });
});
