// The help pane: the keys the page answers, the shortcuts the panel shown now offers, and what
// the state colours mean, drawn with the theme's own classes so a facility's look shows.
import { afterDraw } from './connection.js';
import { paneShown, registerPane, showPane } from './panes.js';
import { buttonFor, shortcuts } from './shortcuts.js';

const keys = [
  ['Tab, Shift+Tab',
    'the next or previous control, in the panel\'s order: top to bottom, then left to right'],
  ['Enter, Space', 'press the focused button'],
  ['0 to 9', 'on a numpad\'s key: press that digit of the numpad'],
  ['Esc', 'clear what was typed: a keyboard\'s entry, a numpad (its clear key), a list\'s search'],
  ['Up, Down, Home, End', 'in a list: pick the row above, below, the first, the last'],
  ['letters, digits', 'in a list: pick the first row holding what was typed (type-ahead)'],
  ['?', 'show or hide this help'],
];

const legend = [
  ['ctl ctl-button state-source_selected', 'SRC', 'the source picked'],
  ['ctl ctl-button state-dest_selected', 'DEST', 'the destination picked: TAKE routes to it'],
  ['ctl ctl-button state-enum_selected', 'ENUM', 'the one chosen of a set (a router, a mode)'],
  ['ctl ctl-button state-dest_locked', 'LOCK', 'locked: no take reaches it'],
  ['ctl ctl-button state-take', 'TAKE', 'makes the preset crosspoint'],
  ['ctl ctl-button state-undo', 'UNDO', 'puts back what the last take replaced'],
  ['ctl ctl-button disabled', 'OFF', 'not available now; a press says why'],
];

let shortcutList = null;

function cell(tag, text, className) {
  const element = document.createElement(tag);
  element.textContent = text;
  if (className) element.className = className;
  return element;
}

function build(pane) {
  pane.append(cell('h2', 'Help'));
  pane.append(cell('h3', 'Keyboard'));
  const table = document.createElement('dl');
  table.className = 'help-keys';
  for (const [key, what] of keys) table.append(cell('dt', key), cell('dd', what));
  pane.append(table);
  pane.append(cell('h3', 'Shortcuts of this panel'));
  shortcutList = document.createElement('dl');
  shortcutList.className = 'help-keys help-shortcuts';
  pane.append(shortcutList);
  pane.append(cell('p', 'Each list of more than 200 rows has a search field above it: it shows ' +
    'only the rows holding its text (a number or a name); picking one picks that row.',
  'pane-note'));
  pane.append(cell('h3', 'States'));
  const states = document.createElement('ul');
  states.className = 'legend';
  for (const [classes, sample, what] of legend) {
    const item = document.createElement('li');
    item.append(cell('span', sample, `swatch ${classes}`), cell('span', what));
    states.append(item);
  }
  pane.append(states);
}

function showShortcuts() {
  if (!shortcutList) return;
  shortcutList.textContent = '';
  for (const shortcut of shortcuts) {
    const view = buttonFor(shortcut);
    shortcutList.append(cell('dt', shortcut.keys), cell('dd', view
      ? `${shortcut.text} (${view.el.dataset.path})` : `${shortcut.text}: none on this panel`));
  }
}

registerPane({ id: 'help', label: 'Help', build, shown: (on) => { if (on) showShortcuts(); } });
afterDraw(() => { if (paneShown('help')) showShortcuts(); });

export function toggleHelp() {
  showPane('help', !paneShown('help'));
}
