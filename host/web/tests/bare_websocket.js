// The least a WebSocket costs on this machine, for the benchmarks' floors: a WebSocket server and
// client of a few lines on node's own sockets (text frames only, no extensions), and a bare page
// served beside them. Nothing of orvo-host runs here, so what the benchmarks measure against it
// is what the browser, the kernel and node take anyway.
'use strict';

const crypto = require('node:crypto');
const http = require('node:http');
const net = require('node:net');

const kGuid = '258EAFA5-E914-47DA-95CA-C5AB0DC85B11';

// One frame: server frames go unmasked, client frames masked (RFC 6455 5.3).
function frame(text, masked, opcode = 1) {
  const payload = Buffer.from(text);
  const length = payload.length;
  const head = length < 126 ? 2 : length < 65536 ? 4 : 10;
  const out = Buffer.alloc(head + (masked ? 4 : 0) + length);
  out[0] = 0x80 | opcode;
  const maskBit = masked ? 0x80 : 0;
  if (length < 126) {
    out[1] = maskBit | length;
  } else if (length < 65536) {
    out[1] = maskBit | 126;
    out.writeUInt16BE(length, 2);
  } else {
    out[1] = maskBit | 127;
    out.writeBigUInt64BE(BigInt(length), 2);
  }
  if (!masked) {
    payload.copy(out, head);
    return out;
  }
  const mask = crypto.randomBytes(4);
  mask.copy(out, head);
  for (let i = 0; i < length; i += 1) out[head + 4 + i] = payload[i] ^ mask[i & 3];
  return out;
}

// Calls onText(text) for every whole text message read from socket (continuations joined),
// answers pings, and ends the socket on a close frame.
function readFrames(socket, onText, sendsMasked) {
  let buffered = Buffer.alloc(0);
  let parts = [];
  socket.on('data', (chunk) => {
    buffered = buffered.length ? Buffer.concat([buffered, chunk]) : chunk;
    for (;;) {
      if (buffered.length < 2) return;
      const opcode = buffered[0] & 0x0f;
      const fin = (buffered[0] & 0x80) !== 0;
      const masked = (buffered[1] & 0x80) !== 0;
      let length = buffered[1] & 0x7f;
      let at = 2;
      if (length === 126) {
        if (buffered.length < 4) return;
        length = buffered.readUInt16BE(2);
        at = 4;
      } else if (length === 127) {
        if (buffered.length < 10) return;
        length = Number(buffered.readBigUInt64BE(2));
        at = 10;
      }
      const maskAt = at;
      if (masked) at += 4;
      if (buffered.length < at + length) return;
      let payload = buffered.subarray(at, at + length);
      if (masked) {
        payload = Buffer.from(payload);
        for (let i = 0; i < length; i += 1) payload[i] ^= buffered[maskAt + (i & 3)];
      }
      buffered = buffered.subarray(at + length);
      if (opcode === 8) {
        socket.end();
        return;
      }
      if (opcode === 9) {
        socket.write(frame(payload, sendsMasked, 10));
        continue;
      }
      if (opcode !== 0 && opcode !== 1) continue;
      parts.push(payload);
      if (!fin) continue;
      const text = parts.length === 1 ? parts[0].toString() : Buffer.concat(parts).toString();
      parts = [];
      onText(text);
    }
  });
}

// A WebSocket client of url's host; headers go with the handshake. Resolves to
// { send(text), close(), socket } once the server has accepted; onText gets every message.
function connect(url, headers, onText) {
  const target = new URL(url);
  return new Promise((resolve, reject) => {
    const socket = net.connect(Number(target.port), target.hostname);
    socket.setNoDelay(true);
    const key = crypto.randomBytes(16).toString('base64');
    socket.once('connect', () => {
      const lines = [`GET ${target.pathname}${target.search} HTTP/1.1`, `Host: ${target.host}`,
        'Upgrade: websocket', 'Connection: Upgrade', `Sec-WebSocket-Key: ${key}`,
        'Sec-WebSocket-Version: 13'];
      for (const [name, value] of Object.entries(headers)) lines.push(`${name}: ${value}`);
      socket.write(`${lines.join('\r\n')}\r\n\r\n`);
    });
    socket.once('error', reject);
    let head = Buffer.alloc(0);
    const onHead = (chunk) => {
      head = Buffer.concat([head, chunk]);
      const end = head.indexOf('\r\n\r\n');
      if (end < 0) return;
      socket.off('data', onHead);
      if (!/^HTTP\/1\.1 101/.test(head.toString('latin1', 0, end))) {
        reject(new Error(`WebSocket refused: ${head.toString('latin1', 0, end)}`));
        socket.destroy();
        return;
      }
      readFrames(socket, onText, true);
      const rest = head.subarray(end + 4);
      if (rest.length) socket.emit('data', rest);
      resolve({
        socket,
        send: (text) => socket.write(frame(text, true)),
        close: () => socket.destroy(),
      });
    };
    socket.on('data', onHead);
  });
}

// The bare page: a source button, a take button and a tally, each answered by the server over
// one WebSocket, as the panel's are; each of a fixed height, so that nothing moves when a text
// changes.
const kBarePage = `<!doctype html><html><head><meta charset="utf-8"><title>bare</title>
<style>button, div { display: block; height: 40px; }</style></head>
<body><button id="src" data-path="src">SRC</button><div id="preset" data-path="preset"></div>
<button id="take" data-path="take">TAKE</button><div id="tally" data-path="tally"></div>
<script>
const ws = new WebSocket('ws://' + location.host + '/ws');
let source = 0;
window.bare = { ready: new Promise((resolve) => { ws.onopen = resolve; }) };
ws.onmessage = (event) => {
  const [what, text] = event.data.split(' ', 2);
  document.getElementById(what).textContent = text;
};
document.getElementById('src').addEventListener('click', () => { source += 1; ws.send('preset ' + source); });
document.getElementById('take').addEventListener('click', () => ws.send('tally ' + source));
</script></body></html>`;

// Answers a WebSocket upgrade of request on socket and keeps socket in sockets while it is open.
function accept(request, socket, sockets) {
  const key = crypto.createHash('sha1').update(request.headers['sec-websocket-key'] + kGuid)
    .digest('base64');
  socket.setNoDelay(true);
  socket.write('HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n' +
    `Connection: Upgrade\r\nSec-WebSocket-Accept: ${key}\r\n\r\n`);
  sockets.add(socket);
  socket.on('close', () => sockets.delete(socket));
  socket.on('error', () => socket.destroy());
}

// Serves the bare page at / and a WebSocket at /ws that sends every message back as it came
// ("preset N" shows N as the preset, "tally N" as the tally). Resolves to { url, close() }.
function startBarePageServer() {
  const server = http.createServer((request, response) => {
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    response.end(kBarePage);
  });
  const sockets = new Set();
  server.on('upgrade', (request, socket) => {
    accept(request, socket, sockets);
    readFrames(socket, (text) => socket.write(frame(text, false)), false);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => {
          for (const socket of sockets) socket.destroy();
          return new Promise((done) => server.close(done));
        },
      });
    });
  });
}

module.exports = { frame, readFrames, connect, startBarePageServer };

// Run as a program (`node bare_websocket.js broadcast`): the bare broadcast server, the fan-out
// benchmark's floor. It prints its port, then sends every WebSocket client the last line of each
// chunk its standard input delivers, as it arrives.
if (require.main === module && process.argv[2] === 'broadcast') {
  const sockets = new Set();
  const server = http.createServer((request, response) => response.end());
  server.on('upgrade', (request, socket) => {
    accept(request, socket, sockets);
    readFrames(socket, () => {}, false);
  });
  let partial = '';
  process.stdin.on('data', (chunk) => {
    const lines = (partial + chunk).split('\n');
    partial = lines.pop();
    const last = lines.filter((line) => line).pop();
    if (last === undefined) return;
    const out = frame(last, false);
    for (const socket of sockets) socket.write(out);
  });
  process.stdin.on('end', () => process.exit(0));
  server.listen(0, '127.0.0.1', () => console.log(`listening ${server.address().port}`));
}
