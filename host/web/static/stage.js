// The stage: the panels the host shows, at their geometry, each inside its owner's control and
// the main view's on the stage. Panels are kept by their place in the panel tree (their path
// prefix) and controls by their id, so an update or the whole picture after a reconnect changes
// the elements there are rather than making new ones: focus, scroll and selection stay. The
// controls of a panel are in the order of their geometry (top to bottom, then left to right),
// which is the order Tab takes.
import { afterDraw, onMessage, stats } from './connection.js';
import { makeControl, renderControl } from './controls.js';

const stage = document.getElementById('stage');
const mainFile = document.getElementById('main-file');

// serial -> { rec, el, controls: Map(id -> view) }
const panels = new Map();
const shownHooks = [];
let readyResolve;
export const ready = new Promise((resolve) => { readyResolve = resolve; });

// Runs when the main panel shown changes, with its file.
export function onMainPanel(hook) {
  shownHooks.push(hook);
}

export function panelCount() {
  return panels.size;
}

export function mainPanel() {
  for (const [, view] of panels) if (view.rec.parent === 0) return view;
  return null;
}

function byGeometry(a, b) {
  return a.y !== b.y ? a.y - b.y : a.x - b.x;
}

// The control element after el (or the first when el is null), past any reason shown there.
function nextControl(view, el) {
  let at = el ? el.nextElementSibling : view.el.firstElementChild;
  while (at && !at.classList.contains('ctl')) at = at.nextElementSibling;
  return at;
}

// Puts a panel's control elements in geometry order, moving only those out of place; the
// focus stays on a control that moves.
function orderControls(view) {
  const sorted = [...view.controls.values()].sort((a, b) => byGeometry(a.rec, b.rec));
  let previous = null;
  for (const control of sorted) {
    const expected = nextControl(view, previous && previous.el);
    if (control.el !== expected || control.el.parentNode !== view.el) {
      const focused = control.el.contains(document.activeElement) ? document.activeElement : null;
      view.el.insertBefore(control.el, expected);
      if (focused) focused.focus({ preventScroll: true });
    }
    previous = control;
  }
}

function updateControl(panelView, rec) {
  const existing = panelView.controls.get(rec.id);
  if (existing && existing.kind === rec.k) {
    // A list update leaves the rows out when only the selection moved.
    if (rec.k === 'listbox' && !rec.rows) rec.rows = existing.rec.rows;
    const moved = existing.rec.x !== rec.x || existing.rec.y !== rec.y;
    renderControl(existing, rec);
    return moved;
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
  return true;
}

function sizePanel(view) {
  const { rec, el } = view;
  el.className = `panel${rec.popup ? ' popup' : ''}`;
  el.dataset.serial = rec.serial;
  el.dataset.file = rec.file;
  el.dataset.panel = rec.id;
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
  el.style.left = rec.popup ? `${rec.x}px` : '';
  el.style.top = rec.popup ? `${rec.y}px` : '';
}

// The panel as rec describes it, in view's elements: its controls by id, those gone removed.
function refreshPanel(view, rec) {
  view.rec = rec;
  const ids = new Set();
  let reorder = false;
  for (const control of rec.controls) {
    ids.add(control.id);
    if (updateControl(view, control)) reorder = true;
  }
  for (const [id, control] of view.controls) {
    if (!ids.has(id)) {
      control.el.remove();
      view.controls.delete(id);
    }
  }
  sizePanel(view);
  if (reorder) orderControls(view);
}

function newPanel(rec) {
  const view = { rec, el: document.createElement('div'), controls: new Map() };
  // Made in geometry order, so none needs moving after.
  for (const control of [...rec.controls].sort(byGeometry)) updateControl(view, control);
  sizePanel(view);
  return view;
}

function applyFull(message) {
  // The same place and file is the same panel, whatever its serial (a host started again
  // numbers its panels afresh).
  const byPlace = new Map();
  for (const [, view] of panels) byPlace.set(`${view.rec.prefix}\n${view.rec.file}`, view);
  panels.clear();
  for (const rec of message.panels) {
    const key = `${rec.prefix}\n${rec.file}`;
    const view = byPlace.get(key);
    if (view) {
      byPlace.delete(key);
      refreshPanel(view, rec);
    }
    panels.set(rec.serial, view || newPanel(rec));
  }
  for (const [, view] of byPlace) view.el.remove();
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
  for (const rec of message.panels) {
    const view = panels.get(rec.serial);
    if (view) {
      refreshPanel(view, rec);
    } else {
      panels.set(rec.serial, newPanel(rec));
    }
  }
  for (const rec of message.controls) {
    const view = panels.get(rec.panel);
    if (view && updateControl(view, rec)) orderControls(view);
  }
  stats.updates += 1;
}

let shownFile = null;

// Every panel inside its owner's control, the main view's on the stage.
function attachPanels() {
  for (const [, view] of panels) {
    let holder = null;
    if (view.rec.parent === 0) {
      holder = stage;
      if (shownFile !== view.rec.file) {
        shownFile = view.rec.file;
        mainFile.textContent = shownFile;
        document.title = `orvo: ${shownFile}`;
        for (const hook of shownHooks) hook(shownFile);
      }
    } else {
      const parent = panels.get(view.rec.parent);
      const place = parent && parent.controls.get(view.rec.control);
      holder = place ? place.el : null;
    }
    if (holder && view.el.parentNode !== holder) holder.appendChild(view.el);
  }
}

// The main panel at its size, made smaller when the window is (never larger).
export function layoutStage() {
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

onMessage('full', applyFull, { draws: true });
onMessage('update', applyUpdate, { draws: true });
afterDraw(() => {
  attachPanels();
  layoutStage();
});
window.addEventListener('resize', layoutStage);
