// history.js: the take history pane. Who routed what on this facility, newest first: the host
// sends its newest takes when the pane opens ({"op":"history","on":true}) and each take it
// records or confirms after; a filter shows only the destinations whose number or name holds
// what is typed. Asked again at each reconnect while the pane shows.
import { onMessage, onOpen, send } from './connection.js';
import { paneShown, registerPane } from './panes.js';

// As many as the host sends when the pane opens (web_front_end::kHistoryTakes).
const kShown = 200;
const pane = document.getElementById('history');
const rows = document.querySelector('#history-table tbody');
const filter = document.getElementById('history-filter');
const note = document.getElementById('history-note');
const takes = new Map();
let kept = true;

function ask(on) {
  send({ op: 'history', on }, null);
}

function name(number, text) {
  return text ? `${text} (${number})` : String(number);
}

function matches(take, wanted) {
  if (!wanted) return true;
  return String(take.destination).includes(wanted) ||
    (take.destinationName || '').toLowerCase().includes(wanted);
}

function row(take) {
  const tr = document.createElement('tr');
  tr.dataset.take = String(take.id);
  const when = new Date(take.time);
  const cells = [
    [when.toLocaleTimeString(), when.toISOString()],
    [take.workstation ? String(take.workstation) : '-', 'workstation'],
    [take.panel || '-', 'panel'],
    [name(take.destination, take.destinationName), `device ${take.device}`],
    [`${name(take.sourceBefore, take.sourceBeforeName)} \u2192 ` +
      name(take.sourceAfter, take.sourceAfterName), 'source before and after'],
    [take.confirmed ? 'yes' : 'waiting',
      take.confirmed ? 'the router reported the route' : 'not yet reported by the router'],
  ];
  for (const [text, title] of cells) {
    const td = document.createElement('td');
    td.textContent = text;
    td.title = title;
    tr.append(td);
  }
  tr.classList.toggle('unconfirmed', !take.confirmed);
  return tr;
}

function draw() {
  const wanted = filter.value.trim().toLowerCase();
  const newest = [...takes.values()].sort((a, b) => b.id - a.id).slice(0, kShown);
  rows.replaceChildren(...newest.filter((take) => matches(take, wanted)).map(row));
  note.textContent = !kept ? 'No take history is kept for this host.'
    : takes.size === 0 ? 'No takes yet: a take on a panel shows here.'
      : 'Who routed what on this facility, newest first.';
}

function apply(message) {
  kept = message.kept;
  if (message.all) takes.clear();
  for (const take of message.takes) takes.set(take.id, take);
  // Only the newest are kept, as the host would send them again.
  const ids = [...takes.keys()].sort((a, b) => b - a);
  for (const id of ids.slice(kShown)) takes.delete(id);
  if (!pane.hidden) draw();
}

registerPane({
  id: 'history',
  label: 'History',
  shown(on) {
    ask(on);
    if (on) draw();
  },
});
filter.addEventListener('input', draw);
onOpen(() => {
  if (paneShown('history')) ask(true);
});
onMessage('history', apply);
