// Buttons: a click is one press; a button marked press_release is pressed and let go apart.
// Enter or Space presses the focused button; a digit presses the digit of the numpad the
// focused button belongs to, Esc its clear key. A press of a disabled button still goes to the
// host, whose refusal says why at the button.
import { send } from './connection.js';
import { colour, cssName, oneLine, registerControl, setLines } from './controls.js';
import { shortcutFor } from './shortcuts.js';

// What a statesheet says of the button, for assistive technology and the tooltip.
function stateOf(statesheet) {
  if (/_locked$/.test(statesheet)) return 'locked';
  if (/_selected$/.test(statesheet)) return 'selected';
  return '';
}

// A numpad is a panel's buttons NAME_0 to NAME_9 with NAME_clear: the key for what was typed.
function numpadKey(view, key) {
  const group = view.rec.id.replace(/_[^_]*$/, '');
  if (group === view.rec.id) return null;
  const target = view.panel.controls.get(`${group}_${key}`);
  return target && target.kind === 'button' ? target : null;
}

export function pressButton(view) {
  view.el.classList.add('pressed');
  setTimeout(() => view.el.classList.remove('pressed'), 120);
  return send({ op: 'press', path: view.el.dataset.path }, view.el);
}

function setup(view) {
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
    if (event.button !== 0) return;
    down = true;
    try {
      el.setPointerCapture(event.pointerId);
    } catch {
      // a pointer the browser no longer tracks: the release still comes here
    }
    if (!view.rec.en) return;
    el.classList.add('pressed');
    if (view.rec.pr) send({ op: 'down', path: el.dataset.path }, el);
  });
  const release = (event, cancelled) => {
    if (!down) return;
    down = false;
    el.classList.remove('pressed');
    if (view.rec.pr && view.rec.en) {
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
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    if ((event.key === 'Enter' || event.key === ' ') && !event.repeat && view.rec.en) {
      event.preventDefault();
      el.classList.add('pressed');
      send({ op: view.rec.pr ? 'down' : 'press', path: el.dataset.path }, el);
      return;
    }
    const key = /^[0-9]$/.test(event.key) ? event.key : event.key === 'Escape' ? 'clear' : null;
    const target = key && numpadKey(view, key);
    if (target) {
      event.preventDefault();
      pressButton(target);
    }
  });
  el.addEventListener('keyup', (event) => {
    if (event.key === 'Enter' || event.key === ' ') {
      el.classList.remove('pressed');
      if (view.rec.pr && view.rec.en) send({ op: 'up', path: el.dataset.path }, el);
    }
  });
}

function render(view, p) {
  const { el } = view;
  el.disabled = !view.rec.en;
  if (view.faceText !== p.text) {
    view.faceText = p.text;
    setLines(view.face, p.text);
  }
  // Name, state and tooltip only as what they come from changes.
  const named = `${p.text}\n${p.statesheet}\n${view.rec.en}`;
  if (view.named !== named) {
    view.named = named;
    describe(view, p);
  }
  showLedAndPixmap(view, p);
}

function describe(view, p) {
  const { el } = view;
  const text = oneLine(p.text);
  // Named by its text, or by its id when it shows none (a pixmap, or before its component
  // writes it).
  if (text) {
    el.removeAttribute('aria-label');
  } else {
    el.setAttribute('aria-label', view.rec.id);
  }
  const state = stateOf(p.statesheet || '');
  if (state === 'selected') {
    el.setAttribute('aria-pressed', 'true');
  } else if (/_deselected$/.test(p.statesheet || '')) {
    el.setAttribute('aria-pressed', 'false');
  } else {
    el.removeAttribute('aria-pressed');
  }
  if (state === 'locked') {
    el.setAttribute('aria-description', 'locked');
  } else {
    el.removeAttribute('aria-description');
  }
  const shortcut = shortcutFor(text);
  if (shortcut) {
    el.setAttribute('aria-keyshortcuts', shortcut);
  } else {
    el.removeAttribute('aria-keyshortcuts');
  }
  el.title = [text || view.rec.id, state, shortcut, view.rec.en ? '' : 'disabled']
    .filter(Boolean).join(', ');
}

function showLedAndPixmap(view, p) {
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

registerControl('button', { tag: 'button', setup, render });
