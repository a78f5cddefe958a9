// The one WebSocket to the panel host: the messages it sends, handed to whichever module asked
// for their type, and the operator's messages back, each answered by a result. The host owns
// every panel's state: the page shows a press at once and lets the host's update confirm it.
// What arrives while the page waits for an answer, or after a frame with nothing drawn, is
// applied as it arrives; the rest of a burst once per frame.
import { showReason } from './feedback.js';

let token = document.querySelector('meta[name="orvo-token"]').content;
const linkState = document.getElementById('link');

const handlers = new Map();  // message type -> [{ handle, draws }]
const drawnHooks = [];
const openHooks = [];
const pending = [];          // messages waiting for the next frame
const waiting = new Map();   // message id -> { resolve, element, path }
let frameAsked = false;
let lastDrawn = 0;
let lastAnswered = -Infinity;
const kFrameMs = 16;
let socket = null;
let nextId = 1;
let retryMs = 500;

export const stats = { messages: 0, frames: 0, updates: 0, fulls: 0, bytes: 0 };

// handle(message) for every message of type; draws: it changes the panels, so a frame is
// counted and the drawn hooks run after the batch.
export function onMessage(type, handle, { draws = false } = {}) {
  if (!handlers.has(type)) handlers.set(type, []);
  handlers.get(type).push({ handle, draws });
}

// Runs after every batch that drew something.
export function afterDraw(hook) {
  drawnHooks.push(hook);
}

// Runs each time the socket opens, before anything arrives on it.
export function onOpen(hook) {
  openHooks.push(hook);
}

export function connect() {
  setLink('connecting', 'connecting');
  const ws = new WebSocket(`ws://${location.host}/ws?token=${encodeURIComponent(token)}`);
  socket = ws;
  ws.onopen = () => {
    retryMs = 500;
    setLink('live', 'live');
    for (const hook of openHooks) hook();
  };
  ws.onmessage = (event) => {
    stats.messages += 1;
    stats.lastMessageAt = performance.now();
    stats.bytes += event.data.length;
    let message;
    try {
      message = JSON.parse(event.data);
    } catch (error) {
      console.warn('orvo: a message that is not JSON', error);
      return;
    }
    pending.push(message);
    // What the operator did is answered at once: what arrives while an answer is awaited or
    // within a frame after it (the revertives a take causes come just after its answer), and
    // a message after a frame's time with nothing drawn. What follows a drawn one within a
    // frame waits for that frame, so a burst is applied once a frame. Answers and log lines
    // draw nothing on the panels, so they never hold back the update after them.
    const at = performance.now();
    if (waiting.size > 0 || at - lastAnswered < kFrameMs || at - lastDrawn > kFrameMs) {
      applyPending();
      return;
    }
    if (frameAsked) return;
    frameAsked = true;
    requestAnimationFrame(applyPending);
  };
  ws.onclose = () => {
    if (socket !== ws) return;
    socket = null;
    setLink('offline', 'offline, reconnecting');
    for (const [, entry] of waiting) finishWaiting(entry, { ok: false, text: 'disconnected' });
    waiting.clear();
    setTimeout(async () => {
      token = await currentToken();
      connect();
    }, retryMs);
    retryMs = Math.min(retryMs * 2, 5000);
  };
}

// A host started again on this address has a token of its own, which only its page carries:
// read it from the page as the host serves it now (same origin, so no other site can), and
// keep the one we have while the host is not back.
async function currentToken() {
  try {
    const response = await fetch('/', { cache: 'no-store' });
    if (!response.ok) return token;
    const served = new DOMParser().parseFromString(await response.text(), 'text/html');
    const meta = served.querySelector('meta[name="orvo-token"]');
    // A host with a password started again has forgotten our session: its login form is
    // what it serves now, so the operator signs in again there.
    if (!meta && served.querySelector('input[type="password"]')) location.reload();
    return meta ? meta.content : token;
  } catch {
    return token;
  }
}

function setLink(state, text) {
  linkState.className = `link ${state}`;
  linkState.textContent = text;
}

// A shared facility's host holds a device out of sync until it has the owner's state again.
function showSync(resyncing) {
  setLink(resyncing ? 'connecting' : 'live', resyncing ? 'resyncing' : 'live');
}
onMessage('hello', (message) => showSync(message.resyncing));
onMessage('sync', (message) => showSync(message.resyncing));

// Sends message with an id; the promise settles with the host's answer. element: the control
// the message came from, marked pending until the answer, and where a refusal's reason shows.
export function send(message, element) {
  if (!socket || socket.readyState !== WebSocket.OPEN) {
    if (element) showReason(element, message.path, 'not connected');
    return Promise.resolve({ ok: false, text: 'not connected' });
  }
  const id = nextId++;
  message.id = id;
  if (element) element.classList.add('pending');
  return new Promise((resolve) => {
    waiting.set(id, { resolve, element, path: message.path });
    socket.send(JSON.stringify(message));
  });
}

function finishWaiting(entry, result) {
  if (entry.element) {
    entry.element.classList.remove('pending');
    if (!result.ok) {
      flash(entry.element, 'refused');
      showReason(entry.element, entry.path, result.text);
    }
  }
  entry.resolve(result);
}

function flash(element, name) {
  element.classList.remove(name);
  void element.offsetWidth;  // restarts the animation
  element.classList.add(name);
  setTimeout(() => element.classList.remove(name), 600);
}

function applyPending() {
  frameAsked = false;
  const batch = pending.splice(0, pending.length);
  let drawn = false;
  for (const message of batch) {
    if (message.t === 'result') {
      lastAnswered = performance.now();
      const entry = waiting.get(message.re);
      if (entry) {
        waiting.delete(message.re);
        finishWaiting(entry, message);
      }
      continue;
    }
    for (const { handle, draws } of handlers.get(message.t) || []) {
      handle(message);
      drawn = drawn || draws;
    }
  }
  if (drawn) {
    lastDrawn = performance.now();
    for (const hook of drawnHooks) hook();
    stats.frames += 1;
  }
}
