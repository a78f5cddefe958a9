// The registry of control kinds: each control class the host sends ("k" in the picture, as
// control::className names it) is drawn by one module, which registers its kind here with how
// to make its element and how to show the host's properties on it. What every kind shares
// (geometry, shown, enabled, the theme's classes and colours) is done here once.
const kinds = new Map();
const views = new WeakMap();  // element -> view

// behaviour: { tag: element name (div), role, setup(view), render(view, p, old) }.
export function registerControl(kind, behaviour) {
  kinds.set(kind, behaviour);
}

export function controlKinds() {
  return [...kinds.keys()].sort();
}

export function viewOf(element) {
  return views.get(element);
}

export function cssName(text) {
  return String(text).replace(/[^A-Za-z0-9_-]/g, '_');
}

export function colour(value) {
  if (/^[0-9a-fA-F]{6}$/.test(value)) return `#${value}`;
  if (/^\d+,\d+,\d+$/.test(value)) return `rgb(${value})`;
  return value;
}

// Text with '|' as line breaks.
export function setLines(element, text) {
  element.textContent = '';
  const lines = String(text || '').split('|');
  lines.forEach((line, index) => {
    if (index > 0) element.appendChild(document.createElement('br'));
    element.appendChild(document.createTextNode(line));
  });
}

// The text as one line, as a name or a tooltip reads it.
export function oneLine(text) {
  return String(text || '').split('|').map((line) => line.trim()).filter(Boolean).join(' ');
}

const plain = {};

// A view: { rec, el, kind, panel, behaviour } and whatever its module keeps.
export function makeControl(panelView, rec) {
  const behaviour = kinds.get(rec.k) || plain;
  const el = document.createElement(behaviour.tag || 'div');
  if (el.tagName === 'BUTTON') el.type = 'button';
  const view = { rec: null, el, kind: rec.k, panel: panelView, behaviour };
  views.set(el, view);
  el.classList.add('ctl', `ctl-${rec.k}`);
  el.dataset.id = rec.id;
  el.dataset.path = panelView.rec.prefix + rec.id;
  if (behaviour.role) el.setAttribute('role', behaviour.role);
  if (behaviour.setup) behaviour.setup(view);
  renderControl(view, rec);
  return view;
}

export function renderControl(view, rec) {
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
  if (view.behaviour.render) view.behaviour.render(view, p, old);
}
