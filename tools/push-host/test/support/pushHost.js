// Starts the push host as a separate process on a free port, with a settings
// file of its own, and talks to its control endpoints.
'use strict';

const { spawn } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');

const script = path.join(__dirname, '..', '..', 'push-host.js');
const prefix = 'testprefix7Hq2Lw9Xc4Vb8Nm1Kj5Gf3Ds6Az0PoIuYtReWqAsDfGhJkLzXcVbNm';
// Bounds for what takes milliseconds on a quiet machine and may take many
// seconds beside other builds: they only say how long a failure waits.
const startWaitMs = 30000;
const requestWaitMs = 30000;

function signature(token, signingPrefix = prefix) {
  return crypto.createHash('md5').update(signingPrefix + token).digest('hex');
}

function writeSettings(folder, settings) {
  const file = path.join(folder, 'settings.json');
  fs.writeFileSync(file, typeof settings === 'string' ? settings : JSON.stringify(settings));
  return file;
}

// Runs the host with the given arguments and resolves once it has ended or
// timeoutMs has passed: { code, signal, stdout, stderr }.
function runHost(args, timeoutMs = startWaitMs) {
  return new Promise((resolve) => {
    const child = spawn(process.execPath, [script, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (chunk) => { stdout += chunk; });
    child.stderr.on('data', (chunk) => { stderr += chunk; });
    const timer = setTimeout(() => child.kill('SIGKILL'), timeoutMs);
    child.on('close', (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal, stdout, stderr });
    });
  });
}

class PushHostProcess {
  static async start(extraArguments = [], settings = { push_prefix: prefix, push_port: 2389 }) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'push-host-test-'));
    const settingsFile = writeSettings(folder, settings);
    const child = spawn(process.execPath,
      [script, '--port', '0', '--settings', settingsFile, ...extraArguments],
      { stdio: ['ignore', 'pipe', 'pipe'] });
    const host = new PushHostProcess(child, folder);
    await host.ready;
    return host;
  }

  constructor(child, folder) {
    this.child = child;
    this.folder = folder;
    this.stdout = '';
    this.stderr = '';
    this.exited = new Promise((resolve) => {
      child.on('close', (code, signal) => resolve({ code, signal }));
    });
    child.stderr.on('data', (chunk) => { this.stderr += chunk; });
    this.ready = new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        child.kill('SIGKILL');
        reject(new Error(`the push host did not start within ${startWaitMs} ms: ${this.stderr}`));
      }, startWaitMs);
      child.stdout.on('data', (chunk) => {
        this.stdout += chunk;
        const line = /^listening on (http:\/\/127\.0\.0\.1:(\d+)\/)\n/.exec(this.stdout);
        if (!line || this.url) return;
        clearTimeout(timer);
        this.url = line[1];
        this.port = Number(line[2]);
        resolve();
      });
      this.exited.then(({ code }) => {
        clearTimeout(timer);
        reject(new Error(`the push host ended with ${code} before listening: ${this.stderr}`));
      });
    });
  }

  output() {
    return this.stdout + this.stderr;
  }

  async request(method, route, body) {
    const init = { method, signal: AbortSignal.timeout(requestWaitMs) };
    if (body !== undefined) {
      init.body = typeof body === 'string' ? body : JSON.stringify(body);
      init.headers = { 'Content-Type': 'application/json' };
    }
    const response = await fetch(new URL(route, this.url), init);
    const text = await response.text();
    let json;
    try {
      json = JSON.parse(text);
    } catch (error) {
      json = undefined;
    }
    return { status: response.status, json, text };
  }

  async get(route) {
    return (await this.request('GET', route)).json;
  }

  async post(route, body) {
    return (await this.request('POST', route, body)).json;
  }

  async events() {
    return (await this.get('control/events')).events;
  }

  async devices() {
    return (await this.get('control/devices')).devices;
  }

  // Polls read() until accept(value) holds; bounded by timeoutMs.
  async eventually(read, accept, timeoutMs = requestWaitMs, what = 'the expected state') {
    const deadline = Date.now() + timeoutMs;
    let value;
    for (;;) {
      value = await read();
      if (accept(value)) return value;
      if (Date.now() > deadline) {
        throw new Error(`${what} not reached within ${timeoutMs} ms; last: ${JSON.stringify(value)}`);
      }
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  }

  async stop(timeoutMs = 3000) {
    if (this.child.exitCode === null && this.child.signalCode === null) this.child.kill('SIGTERM');
    let timer;
    const result = await Promise.race([
      this.exited,
      new Promise((resolve) => {
        timer = setTimeout(() => {
          this.child.kill('SIGKILL');
          resolve({ code: null, signal: 'timed out' });
        }, timeoutMs);
      }),
    ]);
    clearTimeout(timer);
    fs.rmSync(this.folder, { recursive: true, force: true });
    return result;
  }
}

module.exports = { PushHostProcess, runHost, writeSettings, signature, prefix };
