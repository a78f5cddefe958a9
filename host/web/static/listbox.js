// List boxes draw only the rows in sight, so thousands of rows scroll as smoothly as ten. A
// list of more than kSearchFrom rows has a search field, which shows only the rows holding its
// text (the host's list is left as it is); a focused list picks with the arrow keys, Home and
// End, and by type-ahead: the first shown row holding what was typed within kTypeAheadMs.
import { send } from './connection.js';
import { cssName, registerControl } from './controls.js';

const kSearchFrom = 200;
const kTypeAheadMs = 1000;

function rowHeight(view) {
  const size = Number((view.rec.p || {})['font.size']) || 14;
  return Math.round(size * 1.55) + 2;
}

// The rows shown: the host's row numbers, or null when the search shows them all.
function shownCount(view) {
  return view.shown ? view.shown.length : view.rec.rows.length;
}

function rowAt(view, position) {
  return view.shown ? view.shown[position] : position;
}

function positionOf(view, row) {
  return view.shown ? view.shown.indexOf(row) : row;
}

function lowerRows(view) {
  if (view.lowered !== view.rec.rows) {
    view.lowered = view.rec.rows;
    view.lowerRows = view.rec.rows.map((text) => text.toLowerCase());
  }
  return view.lowerRows;
}

function applySearch(view) {
  const text = view.query.trim().toLowerCase();
  if (!text) {
    view.shown = null;
  } else {
    const rows = lowerRows(view);
    view.shown = [];
    for (let i = 0; i < rows.length; i += 1) if (rows[i].includes(text)) view.shown.push(i);
  }
  view.spacer.style.height = `${shownCount(view) * rowHeight(view)}px`;
}

function pick(view, row) {
  // Shown as picked at once; the host's update confirms (or moves) it.
  view.localSel = row;
  drawRows(view, true);
  send({ op: 'pick', path: view.el.dataset.path, row }, view.el).then(() => {
    if (view.localSel === row) {
      view.localSel = null;
      drawRows(view, true);
    }
  });
}

function pickAt(view, position) {
  const row = rowAt(view, position);
  pick(view, row);
  scrollToRow(view, row);
}

function askDraw(view) {
  if (view.drawAsked) return;
  view.drawAsked = true;
  requestAnimationFrame(() => {
    view.drawAsked = false;
    drawRows(view, false);
  });
}

function scrollToRow(view, row) {
  const position = positionOf(view, row);
  if (position < 0) return;
  const height = rowHeight(view);
  const top = position * height;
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
  const total = shownCount(view);
  const first = Math.max(0, Math.floor(view.viewport.scrollTop / height) - 4);
  const count = Math.min(total - first, Math.ceil(viewportHeight / height) + 8);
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
    row.setAttribute('role', 'option');
    holder.appendChild(row);
  }
  let selectedId = '';
  for (let i = 0; i < count; i += 1) {
    const index = rowAt(view, first + i);
    const row = holder.children[i];
    row.style.height = `${height}px`;
    row.style.lineHeight = `${height}px`;
    row.dataset.row = index;
    // Attributes only as they change: a scroll redraws every row in sight.
    if (row.orvoPosition !== first + i + 1) {
      row.orvoPosition = first + i + 1;
      row.setAttribute('aria-posinset', String(row.orvoPosition));
    }
    if (row.orvoTotal !== total) {
      row.orvoTotal = total;
      row.setAttribute('aria-setsize', String(total));
    }
    const selected = index === sel;
    if (row.orvoSelected !== selected) {
      row.orvoSelected = selected;
      row.classList.toggle('selected', selected);
      row.setAttribute('aria-selected', String(selected));
    }
    // Only the selected row needs an id, for the list's active descendant.
    if (selected) {
      selectedId = `${view.idBase}${index}`;
      row.id = selectedId;
    } else if (row.id) {
      row.removeAttribute('id');
    }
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
  if (selectedId) {
    view.viewport.setAttribute('aria-activedescendant', selectedId);
  } else {
    view.viewport.removeAttribute('aria-activedescendant');
  }
}

function typeAhead(view, event) {
  if (event.timeStamp - view.typedAt > kTypeAheadMs) view.typed = '';
  view.typedAt = event.timeStamp;
  view.typed += event.key.toLowerCase();
  const rows = lowerRows(view);
  const total = shownCount(view);
  for (let position = 0; position < total; position += 1) {
    if (rows[rowAt(view, position)].includes(view.typed)) {
      pickAt(view, position);
      return;
    }
  }
}

function setup(view) {
  const { el } = view;
  const search = document.createElement('input');
  // A text field in the searchbox role: a search input's own clear button costs each list's
  // first drawing a layout of its own, and Esc clears this one.
  search.type = 'text';
  search.setAttribute('role', 'searchbox');
  search.className = 'search';
  search.placeholder = 'Search';
  search.autocomplete = 'off';
  search.spellcheck = false;
  search.hidden = true;
  search.setAttribute('aria-label', `Search ${el.dataset.id}`);
  const viewport = document.createElement('div');
  viewport.className = 'viewport';
  viewport.tabIndex = 0;
  viewport.setAttribute('role', 'listbox');
  viewport.setAttribute('aria-label', el.dataset.id);
  const spacer = document.createElement('div');
  spacer.className = 'spacer';
  spacer.setAttribute('aria-hidden', 'true');
  const rows = document.createElement('div');
  rows.className = 'rows';
  rows.setAttribute('role', 'presentation');
  viewport.append(spacer, rows);
  el.append(search, viewport);
  Object.assign(view, { search, viewport, spacer, rowsEl: rows, first: -1, count: -1,
    shownSel: -2, localSel: null, drawAsked: false, shown: null, query: '', typed: '',
    typedAt: -Infinity, idBase: `row-${cssName(el.dataset.path)}-` });
  viewport.addEventListener('scroll', () => askDraw(view), { passive: true });
  rows.addEventListener('click', (event) => {
    const row = event.target.closest('.row');
    if (!row || !view.rec.en) return;
    pick(view, Number(row.dataset.row));
  });
  search.addEventListener('input', () => {
    view.query = search.value;
    applySearch(view);
    viewport.scrollTop = 0;
    drawRows(view, true);
    const sel = view.localSel !== null ? view.localSel : view.rec.sel;
    if (sel >= 0) scrollToRow(view, sel);
  });
  search.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && search.value) {
      event.preventDefault();
      search.value = '';
      search.dispatchEvent(new Event('input'));
    } else if (event.key === 'ArrowDown') {
      event.preventDefault();
      viewport.focus();
    }
  });
  viewport.addEventListener('keydown', (event) => {
    if (!view.rec.en || event.ctrlKey || event.altKey || event.metaKey) return;
    const total = shownCount(view);
    if (event.key === 'Escape') {
      view.typed = '';
      return;
    }
    if (!total) return;
    const current = positionOf(view, view.localSel !== null ? view.localSel : view.rec.sel);
    let next = null;
    if (event.key === 'ArrowDown') next = Math.min(current + 1, total - 1);
    if (event.key === 'ArrowUp') next = Math.max(current - 1, 0);
    if (event.key === 'Home') next = 0;
    if (event.key === 'End') next = total - 1;
    if (next !== null) {
      event.preventDefault();
      view.typed = '';
      pickAt(view, next);
      return;
    }
    if (event.key.length === 1 && (event.key !== ' ' || view.typed)) {
      event.preventDefault();
      typeAhead(view, event);
    }
  });
}

function render(view, p, old) {
  const rowsChanged = !old || old.rows !== view.rec.rows;
  const searchable = view.rec.rows.length > kSearchFrom;
  if (view.search.hidden === searchable) {
    view.search.hidden = !searchable;
    view.el.classList.toggle('searchable', searchable);
    if (!searchable && view.query) view.search.value = view.query = '';
  }
  view.search.disabled = !view.rec.en;
  view.viewport.setAttribute('aria-disabled', String(!view.rec.en));
  if (rowsChanged && view.query) {
    applySearch(view);
  } else {
    view.spacer.style.height = `${shownCount(view) * rowHeight(view)}px`;
  }
  if (view.localSel !== null && view.rec.sel === view.localSel) view.localSel = null;
  // A selection the host moved (a revertive, a jump key) is brought into sight.
  if (old && old.sel !== view.rec.sel && view.rec.sel >= 0 && view.localSel === null) {
    scrollToRow(view, view.rec.sel);
  }
  drawRows(view, rowsChanged);
}

registerControl('listbox', { setup, render });
