// Keyboards: a text field, keys to type with, and Enter, which hands the entry to the host; Esc
// in the field clears what was typed.
import { send } from './connection.js';
import { registerControl } from './controls.js';

const keyRows = ['1234567890', 'QWERTYUIOP', 'ASDFGHJKL', 'ZXCVBNM'];

function keyButton(label, value) {
  const key = document.createElement('button');
  key.type = 'button';
  key.className = `key${label.length > 1 ? ' wide' : ''}`;
  key.textContent = label;
  if (value !== null) key.dataset.key = value;
  return key;
}

function setup(view) {
  const { el } = view;
  el.setAttribute('aria-label', el.dataset.id);
  const input = document.createElement('input');
  input.type = 'text';
  input.className = 'entry';
  input.autocomplete = 'off';
  input.spellcheck = false;
  input.setAttribute('aria-label', el.dataset.id);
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
  const enter = () => {
    send({ op: 'type', path: el.dataset.path, text: input.value.replace(/[\r\n]/g, ' ') }, el);
  };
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
  input.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && input.value) {
      event.preventDefault();
      input.value = '';
    }
  });
  el.addEventListener('submit', (event) => {
    event.preventDefault();
    enter();
  });
}

function render(view, p) {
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
  view.el.setAttribute('aria-disabled', String(!view.rec.en));
  view.keys.hidden = view.rec.h < 120;
  if (p.setFocus && view.focusAsked !== p.setFocus) input.focus();
  view.focusAsked = p.setFocus;
}

registerControl('keyboard', { tag: 'form', role: 'group', setup, render });
