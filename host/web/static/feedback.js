// Why the host refused what the operator did, shown briefly at the control it was done on: the
// host's own text, without the control's path it starts with (the reason sits at the control).
const kShownMs = 2500;
const shown = new WeakMap();  // control element -> { note, timer }

function brief(path, text) {
  const reason = String(text || 'refused');
  if (path && reason.startsWith(`${path} is `)) return reason.slice(path.length + 4);
  if (path && reason.startsWith(`${path} `)) return reason.slice(path.length + 1);
  return reason;
}

export function showReason(element, path, text) {
  const holder = element.parentElement;
  if (!holder) return;
  const old = shown.get(element);
  if (old) {
    clearTimeout(old.timer);
    old.note.remove();
  }
  const note = document.createElement('span');
  note.className = 'reason';
  note.setAttribute('role', 'status');
  if (path) note.dataset.reasonFor = path;
  note.textContent = brief(path, text);
  // Just below the control, in its panel, so it moves and scales with it.
  note.style.left = element.style.left;
  note.style.top = `${element.offsetTop + element.offsetHeight + 2}px`;
  holder.appendChild(note);
  const timer = setTimeout(() => {
    note.remove();
    shown.delete(element);
  }, kShownMs);
  shown.set(element, { note, timer });
}
