// The page's keyboard shortcuts: Alt+T presses the panel's TAKE and Alt+U its UNDO (the first
// shown button, in Tab order, whose text is that word), wherever the focus is; ? opens the help
// pane unless the focus is in a text field or a list box.
import { viewOf } from './controls.js';

export const shortcuts = [
  { keys: 'Alt+T', code: 'KeyT', text: 'TAKE' },
  { keys: 'Alt+U', code: 'KeyU', text: 'UNDO' },
];

// The shortcut of a button with this text (on one line), if it has one.
export function shortcutFor(text) {
  const word = text.trim().toUpperCase();
  const found = shortcuts.find((shortcut) => shortcut.text === word);
  return found ? found.keys : '';
}

// The button a shortcut presses on the panels shown now, or null.
export function buttonFor(shortcut) {
  for (const el of document.querySelectorAll('#stage .ctl-button[aria-keyshortcuts]')) {
    if (el.getAttribute('aria-keyshortcuts') === shortcut.keys && !el.closest('[hidden]')) {
      return viewOf(el);
    }
  }
  return null;
}

function typesText(target) {
  return target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement ||
    target.getAttribute?.('role') === 'listbox';
}

// press(view) presses a button; toggleHelp() shows or hides the help pane.
export function listenForShortcuts({ press, toggleHelp }) {
  document.addEventListener('keydown', (event) => {
    if (event.defaultPrevented || event.ctrlKey || event.metaKey) return;
    if (event.altKey) {
      const shortcut = shortcuts.find((entry) => entry.code === event.code);
      if (!shortcut || event.repeat) return;
      event.preventDefault();
      const view = buttonFor(shortcut);
      if (view) press(view);
      return;
    }
    if (event.key === '?' && !typesText(event.target)) {
      event.preventDefault();
      toggleHelp();
    }
  });
}
