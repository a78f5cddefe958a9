// The side panes beside the panels (the facility, the help, any other module's): each module
// registers its pane here and gets a toggle in the bar for it.
//   registerPane({ id, label, build(pane), shown(on) })
// The pane is the <aside id=ID> in the page when there is one, or one made here (build fills
// it then); shown(on) runs each time the operator shows or hides it.
import { layoutStage } from './stage.js';

const toggles = document.getElementById('pane-toggles');
const holder = document.getElementById('side-panes');
const panes = new Map();  // id -> { pane, toggle, shown }

export function registerPane({ id, label, build, shown }) {
  let pane = document.getElementById(id);
  if (!pane) {
    pane = document.createElement('aside');
    pane.id = id;
    pane.className = 'pane side';
    pane.hidden = true;
    holder.appendChild(pane);
    if (build) build(pane);
  }
  pane.setAttribute('aria-label', label);
  const toggle = document.createElement('button');
  toggle.type = 'button';
  toggle.className = 'toggle';
  toggle.id = `toggle-${id}`;
  toggle.textContent = label;
  toggle.setAttribute('aria-pressed', 'false');
  toggle.setAttribute('aria-controls', id);
  toggle.addEventListener('click', () => showPane(id, pane.hidden));
  toggles.appendChild(toggle);
  panes.set(id, { pane, toggle, shown });
}

export function showPane(id, on) {
  const entry = panes.get(id);
  if (!entry) return;
  entry.pane.hidden = !on;
  entry.toggle.setAttribute('aria-pressed', String(on));
  if (entry.shown) entry.shown(on);
  layoutStage();
}

export function paneShown(id) {
  const entry = panes.get(id);
  return Boolean(entry) && !entry.pane.hidden;
}
