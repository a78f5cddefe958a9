// The panel host's page: draws the panels the host shows, at their geometry, from the picture
// the host sends over one WebSocket, and sends back the operator's clicks, list picks and
// keyboard entries. The host owns every panel's state: the page shows a press at once and lets
// the host's update confirm it. What arrives while the page waits for an answer, or after a
// frame with nothing drawn, is applied as it arrives; the rest of a burst once per frame.
'use strict';

(() => {
  let token = document.querySelector('meta[name="orvo-token"]').content;
  const stage = document.getElementById('stage');
  const linkState = document.getElementById('link');
  const mainFile = document.getElementById('main-file');

  // serial -> { rec, el, controls: Map(id -> view) }
  const panels = new Map();
  const pending = [];          // messages waiting for the next frame
  const waiting = new Map();   // message id -> { resolve, element }
  let frameAsked = false;
  let lastDrawn = 0;
  let lastAnswered = -Infinity;
  const kFrameMs = 16;
  let socket = null;
  let nextId = 1;
  let retryMs = 500;
  let wantsCommands = false;
  let showsDebug = false;
  let galleryState = { main: '', panels: [] };
  const stats = { messages: 0, frames: 0, updates: 0, fulls: 0, bytes: 0 };
  let readyResolve;
  const ready = new Promise((resolve) => { readyResolve = resolve; });

  // ---- the connection ----------------------------------------------------------------------

  function connect() {
    setLink('connecting', 'connecting');
    const ws = new WebSocket(`ws://${location.host}/ws?token=${encodeURIComponent(token)}`);
    socket = ws;
    ws.onopen = () => {
      retryMs = 500;
      setLink('live', 'live');
      if (wantsCommands) send({ op: 'log', on: true });
      // The host sends the debug output until told the pane is hidden.
      if (!showsDebug) send({ op: 'debug', on: false });
      // The page's other modules (history.js) ask again for what they show.
      document.dispatchEvent(new Event('orvo:open'));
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

  // Sends message with an id; the promise settles with the host's answer.
  function send(message, element) {
    if (!socket || socket.readyState !== WebSocket.OPEN) {
      return Promise.resolve({ ok: false, text: 'not connected' });
    }
    const id = nextId++;
    message.id = id;
    if (element) element.classList.add('pending');
    return new Promise((resolve) => {
      waiting.set(id, { resolve, element });
      socket.send(JSON.stringify(message));
    });
  }

  function finishWaiting(entry, result) {
    if (entry.element) {
      entry.element.classList.remove('pending');
      if (!result.ok) flash(entry.element, 'refused');
    }
    entry.resolve(result);
  }

  function flash(element, name) {
    element.classList.remove(name);
    void element.offsetWidth;  // restarts the animation
    element.classList.add(name);
    setTimeout(() => element.classList.remove(name), 600);
  }

  // ---- applying what the host sends, once per frame -----------------------------------------

  function applyPending() {
    frameAsked = false;
    const batch = pending.splice(0, pending.length);
    let drawn = false;
    for (const message of batch) {
      switch (message.t) {
        case 'full': applyFull(message); drawn = true; break;
        case 'update': applyUpdate(message); drawn = true; break;
        case 'hello': applyHello(message); break;
        case 'sync': showSync(message.resyncing); break;
        case 'gallery': applyGallery(message); break;
        case 'debug': appendLog('debug', message.lines); break;
        case 'commands': appendLog('commands', message.lines); break;
        case 'result': {
          lastAnswered = performance.now();
          const entry = waiting.get(message.re);
          if (entry) {
            waiting.delete(message.re);
            finishWaiting(entry, message);
          }
          break;
        }
        case 'error':
          appendLog('debug', [`page: the host refused a message: ${message.text}`]);
          break;
        default:
          // A message for one of the page's other modules (history.js).
          document.dispatchEvent(new CustomEvent('orvo:message', { detail: message }));
          break;
      }
    }
    if (drawn) {
      lastDrawn = performance.now();
      attachPanels();
      layoutStage();
      stats.frames += 1;
    }
  }

  // A shared facility's host holds a device out of sync until it has the owner's state again.
  function showSync(resyncing) {
    setLink(resyncing ? 'connecting' : 'live', resyncing ? 'resyncing' : 'live');
  }

  function applyHello(message) {
    showSync(message.resyncing);
    showWorkstation(message.workstation || { number: 0, name: '' });
    showDevices(message.devices || []);
    const log = document.getElementById('log-debug');
    log.textContent = '';
    appendLog('debug', message.debug || []);
  }

  function applyFull(message) {
    for (const [, view] of panels) view.el.remove();
    panels.clear();
    for (const rec of message.panels) addPanel(rec);
    stats.fulls += 1;
    readyResolve();
  }

  function applyUpdate(message) {
    for (const serial of message.gone) {
      const view = panels.get(serial);
      if (view) {
        view.el.remove();
        panels.delete(serial);
      }
    }
    for (const rec of message.panels) addPanel(rec);
    for (const rec of message.controls) {
      const view = panels.get(rec.panel);
      if (view) updateControl(view, rec);
    }
    stats.updates += 1;
  }

  function addPanel(rec) {
    const old = panels.get(rec.serial);
    if (old) old.el.remove();
    const el = document.createElement('div');
    el.className = `panel${rec.popup ? ' popup' : ''}`;
    el.dataset.serial = rec.serial;
    el.dataset.file = rec.file;
    el.dataset.panel = rec.id;
    const view = { rec, el, controls: new Map() };
    for (const control of rec.controls) {
      const made = makeControl(view, control);
      view.controls.set(control.id, made);
      el.appendChild(made.el);
    }
    sizePanel(view);
    panels.set(rec.serial, view);
  }

  function sizePanel(view) {
    const { rec, el } = view;
    let width = rec.w;
    let height = rec.h;
    if (!width || !height) {
      // A file without a size is as large as its controls reach.
      for (const [, control] of view.controls) {
        width = Math.max(width || 0, control.rec.x + control.rec.w);
        height = Math.max(height || 0, control.rec.y + control.rec.h);
      }
    }
    el.style.width = `${width || 0}px`;
    el.style.height = `${height || 0}px`;
    el.style.zIndex = String(rec.popup ? 100 + Number(rec.id) || 100 : Number(rec.id) || 1);
    if (rec.popup) {
      el.style.left = `${rec.x}px`;
      el.style.top = `${rec.y}px`;
    }
  }

  // Every panel inside its owner's control, the main view's on the stage.
  function attachPanels() {
    for (const [, view] of panels) {
      let holder = null;
      if (view.rec.parent === 0) {
        holder = stage;
        mainFile.textContent = view.rec.file;
        document.title = `orvo: ${view.rec.file}`;
      } else {
        const parent = panels.get(view.rec.parent);
        const place = parent && parent.controls.get(view.rec.control);
        holder = place ? place.el : null;
      }
      if (holder && view.el.parentNode !== holder) holder.appendChild(view.el);
    }
    markCurrentInGallery();
  }

  function mainPanel() {
    for (const [, view] of panels) if (view.rec.parent === 0) return view;
    return null;
  }

  // The main panel at its size, made smaller when the window is (never larger).
  function layoutStage() {
    const view = mainPanel();
    if (!view) return;
    const wrap = stage.parentElement;
    const width = parseFloat(view.el.style.width) || 1;
    const height = parseFloat(view.el.style.height) || 1;
    const room = wrap.clientWidth - 32;
    const roomHeight = wrap.clientHeight - 32;
    const scale = Math.min(1, room > 0 ? room / width : 1, roomHeight > 0 ? roomHeight / height : 1);
    stage.style.width = `${width * scale}px`;
    stage.style.height = `${height * scale}px`;
    view.el.style.transform = scale < 1 ? `scale(${scale})` : '';
  }

  // ---- controls -----------------------------------------------------------------------------

  function cssName(text) {
    return String(text).replace(/[^A-Za-z0-9_-]/g, '_');
  }

  function colour(value) {
    if (/^[0-9a-fA-F]{6}$/.test(value)) return `#${value}`;
    if (/^\d+,\d+,\d+$/.test(value)) return `rgb(${value})`;
    return value;
  }

  // Text with '|' as line breaks.
  function setLines(element, text) {
    element.textContent = '';
    const lines = String(text || '').split('|');
    lines.forEach((line, index) => {
      if (index > 0) element.appendChild(document.createElement('br'));
      element.appendChild(document.createTextNode(line));
    });
  }

  function makeControl(panelView, rec) {
    let el;
    switch (rec.k) {
      case 'button': el = document.createElement('button'); el.type = 'button'; break;
      case 'keyboard': el = document.createElement('form'); break;
      default: el = document.createElement('div'); break;
    }
    const view = { rec: null, el, kind: rec.k, panel: panelView };
    el.classList.add('ctl', `ctl-${rec.k}`);
    el.dataset.id = rec.id;
    el.dataset.path = panelView.rec.prefix + rec.id;
    switch (rec.k) {
      case 'button': setupButton(view); break;
      case 'listbox': setupList(view); break;
      case 'keyboard': setupKeyboard(view); break;
      case 'progress': setupProgress(view); break;
      default: break;
    }
    renderControl(view, rec);
    return view;
  }

  function updateControl(panelView, rec) {
    const existing = panelView.controls.get(rec.id);
    if (existing && existing.kind === rec.k) {
      // A list update leaves the rows out when only the selection moved.
      if (rec.k === 'listbox' && !rec.rows) rec.rows = existing.rec.rows;
      renderControl(existing, rec);
      return;
    }
    const made = makeControl(panelView, rec);
    if (existing) {
      // Child panels inside a component control that was replaced move to the new one.
      for (const child of [...existing.el.querySelectorAll(':scope > .panel')]) {
        made.el.appendChild(child);
      }
      existing.el.replaceWith(made.el);
    } else {
      panelView.el.appendChild(made.el);
    }
    panelView.controls.set(rec.id, made);
  }

  function renderControl(view, rec) {
    const { el } = view;
    const old = view.rec;
    view.rec = rec;
    const p = rec.p || {};
    if (!old || old.x !== rec.x || old.y !== rec.y || old.w !== rec.w || old.h !== rec.h) {
      el.style.left = `${rec.x}px`;
      el.style.top = `${rec.y}px`;
      el.style.width = `${rec.w}px`;
      el.style.height = `${rec.h}px`;
    }
    el.hidden = !rec.sh;
    el.classList.toggle('disabled', !rec.en);
    if (rec.k === 'button') el.disabled = !rec.en;
    el.classList.remove('pending');

    // statesheet and stylesheet become classes a theme styles.
    for (const name of [...el.classList]) {
      if (name.startsWith('state-') || name.startsWith('style-') || name.startsWith('look-')) {
        el.classList.remove(name);
      }
    }
    if (p.statesheet) el.classList.add(`state-${cssName(p.statesheet)}`);
    if (p.stylesheet) el.classList.add(`style-${cssName(p.stylesheet)}`);
    if (p.style) el.classList.add(`look-${cssName(p.style)}`);
    el.style.backgroundColor = p['colour.background'] ? colour(p['colour.background']) : '';
    el.style.color = p['colour.text'] || p['colour.foreground']
      ? colour(p['colour.text'] || p['colour.foreground']) : '';
    el.style.borderColor = p['colour.border'] ? colour(p['colour.border']) : '';
    el.style.fontSize = p['font.size'] && /^\d+$/.test(p['font.size']) ? `${p['font.size']}px` : '';

    switch (rec.k) {
      case 'button': renderButton(view, p); break;
      case 'label': renderLabel(view, p); break;
      case 'listbox': renderList(view, old); break;
      case 'keyboard': renderKeyboard(view, p); break;
      case 'progress': renderProgress(view, p); break;
      case 'error': el.textContent = p.text || 'error'; el.title = p.text || ''; break;
      default: break;
    }
  }

  // Buttons: a click is one press; a button marked press_release is pressed and let go apart.
  function setupButton(view) {
    const { el } = view;
    const face = document.createElement('span');
    face.className = 'face';
    const led = document.createElement('span');
    led.className = 'led';
    const pixmap = document.createElement('img');
    pixmap.className = 'pixmap';
    pixmap.alt = '';
    pixmap.hidden = true;
    pixmap.addEventListener('error', () => { pixmap.hidden = true; });
    el.append(pixmap, led, face);
    view.face = face;
    view.led = led;
    view.pixmap = pixmap;
    let down = false;

    el.addEventListener('pointerdown', (event) => {
      if (event.button !== 0 || !view.rec.en) return;
      down = true;
      try {
        el.setPointerCapture(event.pointerId);
      } catch {
        // a pointer the browser no longer tracks: the release still comes here
      }
      el.classList.add('pressed');
      if (view.rec.pr) send({ op: 'down', path: el.dataset.path }, el);
    });
    const release = (event, cancelled) => {
      if (!down) return;
      down = false;
      el.classList.remove('pressed');
      if (view.rec.pr) {
        send({ op: 'up', path: el.dataset.path }, el);
        return;
      }
      const box = el.getBoundingClientRect();
      const inside = !cancelled && event.clientX >= box.left && event.clientX <= box.right &&
        event.clientY >= box.top && event.clientY <= box.bottom;
      if (inside) send({ op: 'press', path: el.dataset.path }, el);
    };
    el.addEventListener('pointerup', (event) => release(event, false));
    el.addEventListener('pointercancel', (event) => release(event, true));
    el.addEventListener('keydown', (event) => {
      if ((event.key === 'Enter' || event.key === ' ') && !event.repeat && view.rec.en) {
        event.preventDefault();
        el.classList.add('pressed');
        send({ op: view.rec.pr ? 'down' : 'press', path: el.dataset.path }, el);
      }
    });
    el.addEventListener('keyup', (event) => {
      if (event.key === 'Enter' || event.key === ' ') {
        el.classList.remove('pressed');
        if (view.rec.pr) send({ op: 'up', path: el.dataset.path }, el);
      }
    });
  }

  function renderButton(view, p) {
    setLines(view.face, p.text);
    const ledOn = p.led === 'true';
    view.led.hidden = !ledOn;
    view.led.style.backgroundColor = ledOn && p['colour.led'] ? colour(p['colour.led']) : '';
    view.led.className = `led led-${cssName(p['led.align'] || 'topleft')}`;
    if (p.pixmap) {
      const name = p.pixmap.replace(/^[/\\]+/, '');
      const source = `/pixmap/${name.split(/[/\\]/).map(encodeURIComponent).join('/')}`;
      if (view.pixmap.dataset.source !== source) {
        view.pixmap.dataset.source = source;
        view.pixmap.hidden = false;
        view.pixmap.src = source;
      }
      view.pixmap.className = `pixmap pixmap-${cssName(p.pixmapalign || 'center')}`;
    } else {
      view.pixmap.hidden = true;
      view.pixmap.removeAttribute('src');
      delete view.pixmap.dataset.source;
    }
  }

  // 0x7FFFFFFF is what the comms server and its clients answer for a limit nobody set.
  const kUnsetLimit = '2147483647';

  function renderLabel(view, p) {
    const unset = p.text === kUnsetLimit;
    setLines(view.el, unset ? 'not set' : p.text);
    view.el.title = unset ? `not set (${kUnsetLimit})` : '';
  }

  // List boxes draw only the rows in sight, so thousands of rows scroll as smoothly as ten.
  function setupList(view) {
    const { el } = view;
    el.tabIndex = 0;
    const viewport = document.createElement('div');
    viewport.className = 'viewport';
    const spacer = document.createElement('div');
    spacer.className = 'spacer';
    const rows = document.createElement('div');
    rows.className = 'rows';
    viewport.append(spacer, rows);
    el.appendChild(viewport);
    Object.assign(view, { viewport, spacer, rowsEl: rows, first: -1, count: -1, shownSel: -2,
      localSel: null, drawAsked: false });
    viewport.addEventListener('scroll', () => askDraw(view), { passive: true });
    rows.addEventListener('click', (event) => {
      const row = event.target.closest('.row');
      if (!row || !view.rec.en) return;
      pick(view, Number(row.dataset.row));
    });
    el.addEventListener('keydown', (event) => {
      if (!view.rec.en || !view.rec.rows.length) return;
      const current = view.localSel !== null ? view.localSel : view.rec.sel;
      let next = null;
      if (event.key === 'ArrowDown') next = Math.min(current + 1, view.rec.rows.length - 1);
      if (event.key === 'ArrowUp') next = Math.max(current - 1, 0);
      if (next !== null) {
        event.preventDefault();
        pick(view, next);
        scrollToRow(view, next);
      }
    });
  }

  function pick(view, row) {
    // Shown as picked at once; the host's update confirms (or moves) it.
    view.localSel = row;
    drawRows(view, true);
    send({ op: 'pick', path: view.el.dataset.path, row }, null).then(() => {
      if (view.localSel === row) {
        view.localSel = null;
        drawRows(view, true);
      }
    });
  }

  function rowHeight(view) {
    const size = Number((view.rec.p || {})['font.size']) || 14;
    return Math.round(size * 1.55) + 2;
  }

  function askDraw(view) {
    if (view.drawAsked) return;
    view.drawAsked = true;
    requestAnimationFrame(() => {
      view.drawAsked = false;
      drawRows(view, false);
    });
  }

  function renderList(view, old) {
    const rowsChanged = !old || old.rows !== view.rec.rows;
    view.spacer.style.height = `${view.rec.rows.length * rowHeight(view)}px`;
    if (view.localSel !== null && view.rec.sel === view.localSel) view.localSel = null;
    // A selection the host moved (a revertive, a jump key) is brought into sight.
    if (old && old.sel !== view.rec.sel && view.rec.sel >= 0 && view.localSel === null) {
      scrollToRow(view, view.rec.sel);
    }
    drawRows(view, rowsChanged);
  }

  function scrollToRow(view, row) {
    const height = rowHeight(view);
    const top = row * height;
    const { viewport } = view;
    if (top < viewport.scrollTop) {
      viewport.scrollTop = top;
    } else if (top + height > viewport.scrollTop + viewport.clientHeight) {
      viewport.scrollTop = top + height - viewport.clientHeight;
    }
  }

  function drawRows(view, force) {
    const rows = view.rec.rows || [];
    const height = rowHeight(view);
    const viewportHeight = view.viewport.clientHeight || view.rec.h;
    const first = Math.max(0, Math.floor(view.viewport.scrollTop / height) - 4);
    const count = Math.min(rows.length - first, Math.ceil(viewportHeight / height) + 8);
    const sel = view.localSel !== null ? view.localSel : view.rec.sel;
    if (!force && first === view.first && count === view.count && sel === view.shownSel) return;
    view.first = first;
    view.count = count;
    view.shownSel = sel;
    const holder = view.rowsEl;
    holder.style.transform = `translateY(${first * height}px)`;
    while (holder.childElementCount > Math.max(count, 0)) holder.lastElementChild.remove();
    while (holder.childElementCount < count) {
      const row = document.createElement('div');
      row.className = 'row';
      holder.appendChild(row);
    }
    for (let i = 0; i < count; i += 1) {
      const index = first + i;
      const row = holder.children[i];
      row.style.height = `${height}px`;
      row.style.lineHeight = `${height}px`;
      row.dataset.row = index;
      row.classList.toggle('selected', index === sel);
      const text = rows[index];
      if (row.dataset.text !== text) {
        row.dataset.text = text;
        row.textContent = '';
        for (const column of text.split(';')) {
          const cell = document.createElement('span');
          cell.className = 'cell';
          cell.textContent = column;
          row.appendChild(cell);
        }
      }
    }
  }

  // Keyboards: a text field, keys to type with, and Enter, which hands the entry to the host.
  const keyRows = ['1234567890', 'QWERTYUIOP', 'ASDFGHJKL', 'ZXCVBNM'];

  function setupKeyboard(view) {
    const { el } = view;
    const input = document.createElement('input');
    input.type = 'text';
    input.className = 'entry';
    input.autocomplete = 'off';
    input.spellcheck = false;
    const keys = document.createElement('div');
    keys.className = 'keys';
    for (const line of keyRows) {
      const row = document.createElement('div');
      row.className = 'key-row';
      for (const key of line) row.appendChild(keyButton(key, key));
      keys.appendChild(row);
    }
    const last = document.createElement('div');
    last.className = 'key-row';
    last.append(keyButton('Space', ' '), keyButton('Back', null), keyButton('Clear', ''),
      keyButton('Enter', '\n'));
    keys.appendChild(last);
    el.append(input, keys);
    view.input = input;
    view.keys = keys;
    keys.addEventListener('click', (event) => {
      const key = event.target.closest('button');
      if (!key || !view.rec.en) return;
      const value = key.dataset.key;
      if (value === '\n') {
        enter();
      } else if (value === undefined) {
        input.value = input.value.slice(0, -1);
      } else if (value === '') {
        input.value = '';
      } else if (input.maxLength < 0 || input.value.length < input.maxLength) {
        input.value += value;
      }
      input.focus();
    });
    const enter = () => {
      send({ op: 'type', path: el.dataset.path, text: input.value.replace(/[\r\n]/g, ' ') }, el);
    };
    el.addEventListener('submit', (event) => {
      event.preventDefault();
      enter();
    });
  }

  function keyButton(label, value) {
    const key = document.createElement('button');
    key.type = 'button';
    key.className = `key${label.length > 1 ? ' wide' : ''}`;
    key.textContent = label;
    if (value !== null) key.dataset.key = value;
    return key;
  }

  function renderKeyboard(view, p) {
    const { input } = view;
    const text = p.text || '';
    if (view.shownText !== text) {
      view.shownText = text;
      input.value = text;
    }
    const max = Number(p.maxLength);
    if (p.numpadValidation === 'Length' && max > 0) {
      input.maxLength = max;
    } else {
      input.removeAttribute('maxlength');
    }
    input.disabled = !view.rec.en;
    view.keys.hidden = view.rec.h < 120;
    if (p.setFocus && view.focusAsked !== p.setFocus) input.focus();
    view.focusAsked = p.setFocus;
  }

  function setupProgress(view) {
    const fill = document.createElement('div');
    fill.className = 'fill';
    const value = document.createElement('span');
    value.className = 'value';
    view.el.append(fill, value);
    view.fill = fill;
    view.value = value;
  }

  function renderProgress(view, p) {
    const left = Number(p.left) || 0;
    const right = p.right === undefined || p.right === '' ? 100 : Number(p.right);
    const value = Number(p.value) || 0;
    const share = right === left ? 0 : Math.min(1, Math.max(0, (value - left) / (right - left)));
    view.fill.style.width = `${share * 100}%`;
    view.value.textContent = p.value || '';
  }

  // ---- the gallery --------------------------------------------------------------------------

  function showWorkstation({ number, name }) {
    const shown = document.getElementById('workstation-id');
    if (!number) {
      shown.textContent = 'Workstation 0 (none set)';
    } else {
      shown.textContent = name ? `Workstation ${number}: ${name}` : `Workstation ${number}`;
    }
  }

  // Those at the top of the panel root in the list, those in its folders in a list of their own.
  function applyGallery(message) {
    galleryState = message;
    const list = document.getElementById('gallery-list');
    const files = document.getElementById('gallery-files');
    list.textContent = '';
    files.textContent = '';
    for (const entry of message.panels) {
      const nested = entry.file.includes('/');
      const item = document.createElement('li');
      item.className = `${nested ? 'gallery-file' : 'gallery-item'}${entry.ok ? '' : ' broken'}`;
      item.dataset.file = entry.file;
      const name = document.createElement('span');
      name.className = 'gallery-name';
      name.textContent = entry.file.replace(/\.orvo_ui$/, '');
      const description = document.createElement('span');
      description.className = 'gallery-description';
      description.textContent = entry.description || (entry.ok ? 'No description' : '');
      const open = document.createElement('button');
      open.type = 'button';
      open.className = 'gallery-open';
      open.textContent = 'Open';
      open.disabled = !entry.ok;
      open.addEventListener('click', () => openPanel(entry.file, open));
      item.append(name, description, open);
      (nested ? files : list).appendChild(item);
    }
    document.getElementById('gallery-folders').hidden = files.childElementCount === 0;
    markCurrentInGallery();
  }

  function markCurrentInGallery() {
    const view = mainPanel();
    const current = view ? view.rec.file : galleryState.main;
    for (const item of document.querySelectorAll('.gallery-item, .gallery-file')) {
      item.classList.toggle('current', item.dataset.file === current);
    }
  }

  function openPanel(file, button) {
    send({ op: 'open', panel: file }, button).then((result) => {
      if (result.ok) showView('panel');
    });
  }

  function showView(name) {
    const onPanel = name === 'panel';
    document.getElementById('gallery').hidden = onPanel;
    document.getElementById('workstation').hidden = !onPanel;
    document.getElementById('nav-gallery').classList.toggle('active', !onPanel);
    document.getElementById('nav-panel').classList.toggle('active', onPanel);
    const hash = onPanel ? '#panel' : '#panels';
    if (location.hash !== hash) history.replaceState(null, '', hash);
    if (onPanel) layoutStage();
  }

  // ---- panes: facility, debug output, command texts -----------------------------------------

  function showDevices(devices) {
    const body = document.querySelector('#devices tbody');
    body.textContent = '';
    for (const device of devices) {
      const row = document.createElement('tr');
      const size = device.kind === 'router'
        ? `${device.sources} x ${device.dests}` : `${device.slots} slots`;
      for (const text of [device.name + (device.alt ? ` (${device.alt})` : ''),
        String(device.device), device.type, size]) {
        const cell = document.createElement('td');
        cell.textContent = text;
        row.appendChild(cell);
      }
      row.addEventListener('click', () => {
        for (const form of document.querySelectorAll('.device-form')) {
          form.elements.device.value = device.device;
        }
        for (const other of body.children) other.classList.toggle('chosen', other === row);
      });
      body.appendChild(row);
    }
  }

  function facilityResult(result, fallback) {
    const out = document.getElementById('facility-result');
    out.className = `facility-result ${result.ok ? 'ok' : 'failed'}`;
    out.textContent = result.text || fallback;
  }

  function numberOf(form, name) {
    return Number(form.elements[name].value);
  }

  function setupFacility() {
    const routeForm = document.getElementById('route-form');
    routeForm.addEventListener('submit', (event) => {
      event.preventDefault();
      send({ op: 'route', device: numberOf(routeForm, 'device'),
        source: numberOf(routeForm, 'source'), dest: numberOf(routeForm, 'dest') })
        .then((result) => facilityResult(result, 'routed'));
    });
    document.getElementById('route-read').addEventListener('click', () => {
      send({ op: 'query', kind: 'dest', device: numberOf(routeForm, 'device'),
        index: numberOf(routeForm, 'dest') }).then((result) => facilityResult(result, ''));
    });
    const slotForm = document.getElementById('slot-form');
    slotForm.addEventListener('submit', (event) => {
      event.preventDefault();
      send({ op: 'slot', device: numberOf(slotForm, 'device'), index: numberOf(slotForm, 'index'),
        text: slotForm.elements.text.value }).then((result) => facilityResult(result, 'written'));
    });
    document.getElementById('slot-read').addEventListener('click', () => {
      send({ op: 'query', kind: 'slot', device: numberOf(slotForm, 'device'),
        index: numberOf(slotForm, 'index') })
        .then((result) => facilityResult({ ok: result.ok, text: `slot holds "${result.text}"` }, ''));
    });
  }

  const kMaxLogLines = 2000;
  // Whether each log follows its newest line: until the user scrolls up, and again once they
  // scroll back to the end. A hidden log cannot tell, so it is kept here.
  const followsEnd = { debug: true, commands: true };

  function isAtEnd(log) {
    return log.scrollTop + log.clientHeight >= log.scrollHeight - 4;
  }

  function followLog(name) {
    const log = document.getElementById(`log-${name}`);
    if (followsEnd[name] && !log.hidden) log.scrollTop = log.scrollHeight;
  }

  function appendLog(name, lines) {
    if (!lines.length) return;
    const log = document.getElementById(`log-${name}`);
    // Where a log on screen is as the lines come decides; its scroll event may not have come
    // yet. A log off screen cannot tell, and keeps what it knew.
    if (log.offsetParent !== null) followsEnd[name] = isAtEnd(log);
    const text = lines.join('\n');
    log.appendChild(document.createTextNode(log.childNodes.length ? `\n${text}` : text));
    while (log.childNodes.length > 200) log.firstChild.remove();
    // Keeps about kMaxLogLines: a node holds a burst of lines.
    let count = 0;
    for (const node of log.childNodes) count += node.textContent.split('\n').length;
    while (count > kMaxLogLines && log.childNodes.length > 1) {
      count -= log.firstChild.textContent.split('\n').length;
      log.firstChild.remove();
    }
    followLog(name);
  }

  function showLog(name) {
    for (const log of document.querySelectorAll('.log')) log.hidden = log.dataset.log !== name;
    for (const tab of document.querySelectorAll('.log-tab')) {
      tab.classList.toggle('active', tab.dataset.log === name);
    }
    followLog(name);
  }

  function setupPanes() {
    const logs = document.getElementById('logs');
    const facility = document.getElementById('facility');
    const debugToggle = document.getElementById('toggle-debug');
    const commandsToggle = document.getElementById('toggle-commands');
    const facilityToggle = document.getElementById('toggle-facility');
    const syncLogs = () => {
      const debugOn = debugToggle.getAttribute('aria-pressed') === 'true';
      logs.hidden = !debugOn && !wantsCommands;
      // Opened at the newest line, unless the user had scrolled up before closing it.
      for (const name of Object.keys(followsEnd)) followLog(name);
      layoutStage();
    };
    for (const log of document.querySelectorAll('.log')) {
      log.addEventListener('scroll', () => {
        if (!log.hidden) followsEnd[log.dataset.log] = isAtEnd(log);
      });
    }
    facilityToggle.addEventListener('click', () => {
      const on = facility.hidden;
      facility.hidden = !on;
      facilityToggle.setAttribute('aria-pressed', String(on));
      layoutStage();
    });
    debugToggle.addEventListener('click', () => {
      const on = debugToggle.getAttribute('aria-pressed') !== 'true';
      debugToggle.setAttribute('aria-pressed', String(on));
      showsDebug = on;
      if (on) {
        // The host sends its recent lines afresh to a page that shows the pane again.
        document.getElementById('log-debug').textContent = '';
        showLog('debug');
      }
      send({ op: 'debug', on });
      syncLogs();
    });
    commandsToggle.addEventListener('click', () => {
      wantsCommands = !wantsCommands;
      commandsToggle.setAttribute('aria-pressed', String(wantsCommands));
      send({ op: 'log', on: wantsCommands });
      if (wantsCommands) showLog('commands');
      syncLogs();
    });
    for (const tab of document.querySelectorAll('.log-tab')) {
      tab.addEventListener('click', () => showLog(tab.dataset.log));
    }
    document.getElementById('log-clear').addEventListener('click', () => {
      for (const log of document.querySelectorAll('.log')) if (!log.hidden) log.textContent = '';
    });
    showLog('debug');
  }

  // ---- start --------------------------------------------------------------------------------

  document.getElementById('nav-gallery').addEventListener('click', () => showView('gallery'));
  document.getElementById('nav-panel').addEventListener('click', () => showView('panel'));
  window.addEventListener('resize', layoutStage);
  setupFacility();
  setupPanes();
  showView(location.hash === '#panel' ? 'panel' : 'gallery');
  connect();

  // For tests and benchmarks: the same messages the page sends, and what it has applied.
  window.orvo = {
    ready,
    stats,
    send: (message) => send(message, null),
    panelCount: () => panels.size,
  };
})();
