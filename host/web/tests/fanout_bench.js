// A hundred pages on one host (run by `./orvo bench`; ORVO_HOST names the host program): 100
// WebSocket clients, each reading every message as a page would, on an optimized orvo-host
// showing the routing panel, while the host's command lines change destination 2's crosspoint
// 2 000 times a second for 10 seconds. It checks that every page goes only forwards and ends on
// the last state (no update lost), and prints, each beside the same clients on the bare
// broadcast server (bare_websocket.js, which sends each change as it comes) and the ratio:
// how long after the last change the last page showed it, the host's CPU (share of one core),
// and the median and p99 of change to page (a change a page never saw on its own counts as
// shown by the first update that showed a later one).
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { Worker, isMainThread, parentPort, workerData } = require('node:worker_threads');
const { performance } = require('node:perf_hooks');
const bare = require('./bare_websocket');

const kPages = Number(process.env.ORVO_BENCH_PAGES || 100);
const kRatePerSecond = 2000;
const kSeconds = 10;
const kWorkers = 4;
const kSources = 4000;
const kSettleLimitMs = 5000;

const now = () => performance.timeOrigin + performance.now();
const sourceOf = (change) => 1 + (change % kSources);

// ---- the clients, kPages / kWorkers on each worker thread ---------------------------------------

// Reads a page's picture: the source named by destination 2's tally, from its panel's messages.
function panelDecoder(names) {
  let serial = null;
  const fromPanels = (panels) => {
    for (const panel of panels) {
      if (panel.prefix !== 'dest2/') continue;
      serial = panel.serial;
      const tally = panel.controls.find((control) => control.id === 'lblTally');
      if (tally) return names[(tally.p || {}).text];
    }
    return undefined;
  };
  return (text, counts) => {
    const message = JSON.parse(text);
    if (message.t === 'full') {
      counts.fulls += 1;
      return fromPanels(message.panels);
    }
    if (message.t !== 'update') return undefined;
    counts.updates += 1;
    let source = fromPanels(message.panels);
    for (const control of message.controls) {
      if (control.panel === serial && control.id === 'lblTally') source = names[control.p.text];
    }
    return source;
  };
}

function bareDecoder() {
  return (text, counts) => {
    counts.updates += 1;
    return Number(text.split(' ')[2]);
  };
}

async function runClients() {
  const { url, headers, names, greeting, count } = workerData;
  const clients = [];
  for (let i = 0; i < count; i += 1) {
    const decode = names ? panelDecoder(names) : bareDecoder();
    const client = { seen: [], counts: { messages: 0, updates: 0, fulls: 0 } };
    client.link = await bare.connect(url, headers, (text) => {
      client.counts.messages += 1;
      const source = decode(text, client.counts);
      if (source !== undefined) client.seen.push(now(), source);
    });
    if (greeting) client.link.send(greeting);
    clients.push(client);
  }
  parentPort.postMessage({ connected: true });
  parentPort.on('message', (asked) => {
    if (asked === 'last') {
      parentPort.postMessage({ last: clients.map((c) => c.seen[c.seen.length - 1]) });
      return;
    }
    for (const client of clients) client.link.close();
    parentPort.postMessage({ clients: clients.map((c) => ({ seen: c.seen, counts: c.counts })) });
  });
}

// ---- the servers -------------------------------------------------------------------------

function get(url) {
  return new Promise((resolve, reject) => {
    http.get(url, (response) => {
      let body = '';
      response.on('data', (chunk) => { body += chunk; });
      response.on('end', () => resolve(body));
    }).on('error', reject);
  });
}

// The tally's names of the demo's main router, name -> source.
function sourceNames(repo) {
  const names = {};
  const file = path.join(repo, 'demo', 'config', 'demo', 'config', 'system', 'dev_012.db0000');
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    const found = /^(\d+)=(.*)$/.exec(line.trim());
    if (found) names[found[2]] = Number(found[1]);
  }
  return names;
}

async function startOrvo() {
  const h = require('./harness');
  const host = await h.startHost({ panel: 'routing.orvo_ui' });
  const page = await get(host.url);
  const token = /name="orvo-token" content="([^"]+)"/.exec(page)[1];
  const origin = host.url.replace(/\/$/, '');
  return {
    name: `orvo-host (${h.hostProgram()})`,
    pid: host.child.pid,
    url: `${origin.replace('http', 'ws')}/ws?token=${encodeURIComponent(token)}`,
    headers: { Origin: origin },
    names: sourceNames(h.repo),
    // What the page says when its debug pane is hidden, as it is at first.
    greeting: JSON.stringify({ op: 'debug', on: false }),
    write: (text) => host.child.stdin.write(text),
    stop: () => host.stop(),
  };
}

async function startBare() {
  const child = spawn(process.execPath, [path.join(__dirname, 'bare_websocket.js'), 'broadcast'],
    { stdio: ['pipe', 'pipe', 'inherit'] });
  const port = await new Promise((resolve) => {
    let output = '';
    child.stdout.on('data', (chunk) => {
      output += chunk;
      const found = /listening (\d+)/.exec(output);
      if (found) resolve(Number(found[1]));
    });
  });
  return {
    name: 'the bare broadcast server',
    pid: child.pid,
    url: `ws://127.0.0.1:${port}/ws`,
    headers: {},
    names: null,
    write: (text) => child.stdin.write(text),
    stop: () => new Promise((resolve) => { child.on('exit', resolve); child.kill('SIGTERM'); }),
  };
}

// The CPU the process has used, in seconds.
function cpuSeconds(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100;  // utime, stime in USER_HZ
}

function percentile(sorted, share) {
  return sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))];
}

// What one client saw, against when each change was sent: change-to-page latencies, whether it
// ever went back, and when it showed the last change (undefined: never).
function judge(seen, sentAt, latencies) {
  const total = sentAt.length;
  let covered = -1;
  let wentBack = false;
  let lastShownAt;
  for (let at = 0; at < seen.length; at += 2) {
    const time = seen[at];
    const source = seen[at + 1];
    // The latest change sent by then that routed this source.
    let low = 0;
    let high = total;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (sentAt[middle] <= time) low = middle + 1; else high = middle;
    }
    const sentBefore = low - 1;
    if (sentBefore < 0) continue;
    const change = sentBefore - ((((sentBefore - (source - 1)) % kSources) + kSources) % kSources);
    if (change < 0) continue;
    if (change < covered) wentBack = true;
    for (let j = covered + 1; j <= change; j += 1) latencies.push(time - sentAt[j]);
    covered = Math.max(covered, change);
    if (change === total - 1 && lastShownAt === undefined) lastShownAt = time;
  }
  return { wentBack, lastShownAt, covered };
}

async function measure(server) {
  const workers = [];
  for (let i = 0; i < kWorkers; i += 1) {
    const count = Math.floor(kPages / kWorkers) + (i < kPages % kWorkers ? 1 : 0);
    const worker = new Worker(__filename, {
      workerData: {
        url: server.url, headers: server.headers, names: server.names, greeting: server.greeting,
        count,
      },
    });
    workers.push(worker);
    await new Promise((resolve, reject) => {
      worker.once('message', resolve);
      worker.once('error', reject);
    });
  }
  // Every page has its first picture before the changes begin.
  await new Promise((resolve) => setTimeout(resolve, 300));
  const total = kRatePerSecond * kSeconds;
  const sentAt = new Float64Array(total);
  const cpuBefore = cpuSeconds(server.pid);
  const started = now();
  let sent = 0;
  await new Promise((resolve) => {
    const timer = setInterval(() => {
      const due = Math.min(total, Math.floor(((now() - started) / 1000) * kRatePerSecond));
      let lines = '';
      const at = now();
      for (; sent < due; sent += 1) {
        lines += `route 12 ${sourceOf(sent)} 2\n`;
        sentAt[sent] = at;
      }
      if (lines) server.write(lines);
      if (sent >= total) {
        clearInterval(timer);
        resolve();
      }
    }, 2);
  });
  const lastSource = sourceOf(total - 1);
  const allLast = async () => {
    const answers = await Promise.all(workers.map((worker) => new Promise((resolve) => {
      worker.once('message', (message) => resolve(message.last));
      worker.postMessage('last');
    })));
    return answers.flat().every((source) => source === lastSource);
  };
  while (!(await allLast()) && now() - sentAt[total - 1] < kSettleLimitMs) {
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  const cpu = (cpuSeconds(server.pid) - cpuBefore) / ((now() - started) / 1000);
  const reports = await Promise.all(workers.map((worker) => new Promise((resolve) => {
    worker.once('message', (message) => resolve(message.clients));
    worker.postMessage('report');
  })));
  for (const worker of workers) await worker.terminate();
  const clients = reports.flat();
  const latencies = [];
  let settledMs = 0;
  let lost = 0;
  let wentBack = 0;
  let resyncs = 0;
  let messages = 0;
  for (const client of clients) {
    const verdict = judge(client.seen, sentAt, latencies);
    if (verdict.lastShownAt === undefined) {
      lost += 1;
    } else {
      settledMs = Math.max(settledMs, verdict.lastShownAt - sentAt[total - 1]);
    }
    if (verdict.wentBack) wentBack += 1;
    resyncs += Math.max(0, client.counts.fulls - 1);
    messages += client.counts.messages;
  }
  latencies.sort((a, b) => a - b);
  return {
    pages: clients.length,
    offered: total / ((sentAt[total - 1] - started) / 1000),
    lost,
    wentBack,
    resyncs,
    messagesPerPage: messages / clients.length / kSeconds,
    settledMs: lost ? Infinity : settledMs,
    cpu,
    median: percentile(latencies, 0.5),
    p99: percentile(latencies, 0.99),
  };
}

async function main() {
  const results = [];
  for (const start of [startOrvo, startBare]) {
    const server = await start();
    try {
      results.push({ name: server.name, ...(await measure(server)) });
    } finally {
      await server.stop();
    }
  }
  const [orvo, floor] = results;
  const line = (label, unit, key, digits) => {
    const ratio = floor[key] > 0 ? (orvo[key] / floor[key]).toFixed(2) : '-';
    console.log(`  ${label}: ${orvo[key].toFixed(digits)}${unit}; bare ` +
      `${floor[key].toFixed(digits)}${unit}; ratio ${ratio}`);
  };
  console.log(`${orvo.pages} pages on ${orvo.name}, route changes offered ` +
    `${orvo.offered.toFixed(0)}/s for ${kSeconds} s (bare: ${floor.offered.toFixed(0)}/s)`);
  console.log(`  pages not on the last state: ${orvo.lost} (bare ${floor.lost}); that went back: ` +
    `${orvo.wentBack}; resent the whole picture: ${orvo.resyncs}; messages a page a second: ` +
    `${orvo.messagesPerPage.toFixed(0)} (bare ${floor.messagesPerPage.toFixed(0)})`);
  line('last change to every page showing it', ' ms', 'settledMs', 1);
  console.log(`  server CPU, share of one core: ${(orvo.cpu * 100).toFixed(1)} %; bare ` +
    `${(floor.cpu * 100).toFixed(1)} %; ratio ${(orvo.cpu / floor.cpu).toFixed(2)}`);
  line('change to page, median', ' ms', 'median', 2);
  line('change to page, p99', ' ms', 'p99', 2);
}

if (isMainThread) {
  main().catch((error) => {
    console.error(error);
    process.exit(1);
  });
} else {
  runClients().catch((error) => {
    console.error(error);
    process.exit(1);
  });
}
