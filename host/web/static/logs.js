// The bottom pane: the components' debug output and the command texts they send, each shown
// only while its toggle in the bar is on (the host sends each only to pages that show it).
import { onMessage, onOpen, send } from './connection.js';
import { layoutStage } from './stage.js';

const kMaxLogLines = 2000;
let wantsCommands = false;
let showsDebug = false;
// Whether each log follows its newest line: until the user scrolls up, and again once they
// scroll back to the end. A hidden log cannot tell, so it is kept here.
const followsEnd = { debug: true, commands: true };

function isAtEnd(log) {
  return log.scrollTop + log.clientHeight >= log.scrollHeight - 4;
}

function followLog(name) {
  const log = document.getElementById(`log-${name}`);
  if (followsEnd[name] && !log.hidden) log.scrollTop = log.scrollHeight;
}

export function appendLog(name, lines) {
  if (!lines.length) return;
  const log = document.getElementById(`log-${name}`);
  // Where a log on screen is as the lines come decides; its scroll event may not have come
  // yet. A log off screen cannot tell, and keeps what it knew.
  if (log.offsetParent !== null) followsEnd[name] = isAtEnd(log);
  const text = lines.join('\n');
  log.appendChild(document.createTextNode(log.childNodes.length ? `\n${text}` : text));
  while (log.childNodes.length > 200) log.firstChild.remove();
  // Keeps about kMaxLogLines: a node holds a burst of lines.
  let count = 0;
  for (const node of log.childNodes) count += node.textContent.split('\n').length;
  while (count > kMaxLogLines && log.childNodes.length > 1) {
    count -= log.firstChild.textContent.split('\n').length;
    log.firstChild.remove();
  }
  followLog(name);
}

function showLog(name) {
  for (const log of document.querySelectorAll('.log')) log.hidden = log.dataset.log !== name;
  for (const tab of document.querySelectorAll('.log-tab')) {
    tab.classList.toggle('active', tab.dataset.log === name);
  }
  followLog(name);
}

const logs = document.getElementById('logs');
const debugToggle = document.getElementById('toggle-debug');
const commandsToggle = document.getElementById('toggle-commands');
const syncLogs = () => {
  logs.hidden = !showsDebug && !wantsCommands;
  // Opened at the newest line, unless the user had scrolled up before closing it.
  for (const name of Object.keys(followsEnd)) followLog(name);
  layoutStage();
};
for (const log of document.querySelectorAll('.log')) {
  log.addEventListener('scroll', () => {
    if (!log.hidden) followsEnd[log.dataset.log] = isAtEnd(log);
  });
}
debugToggle.addEventListener('click', () => {
  showsDebug = !showsDebug;
  debugToggle.setAttribute('aria-pressed', String(showsDebug));
  if (showsDebug) {
    // The host sends its recent lines afresh to a page that shows the pane again.
    document.getElementById('log-debug').textContent = '';
    showLog('debug');
  }
  send({ op: 'debug', on: showsDebug });
  syncLogs();
});
commandsToggle.addEventListener('click', () => {
  wantsCommands = !wantsCommands;
  commandsToggle.setAttribute('aria-pressed', String(wantsCommands));
  send({ op: 'log', on: wantsCommands });
  if (wantsCommands) showLog('commands');
  syncLogs();
});
for (const tab of document.querySelectorAll('.log-tab')) {
  tab.addEventListener('click', () => showLog(tab.dataset.log));
}
document.getElementById('log-clear').addEventListener('click', () => {
  for (const log of document.querySelectorAll('.log')) if (!log.hidden) log.textContent = '';
});
showLog('debug');

onOpen(() => {
  if (wantsCommands) send({ op: 'log', on: true });
  // The host sends the debug output until told the pane is hidden.
  if (!showsDebug) send({ op: 'debug', on: false });
});
onMessage('hello', (message) => {
  document.getElementById('log-debug').textContent = '';
  appendLog('debug', message.debug || []);
});
onMessage('debug', (message) => appendLog('debug', message.lines));
onMessage('commands', (message) => appendLog('commands', message.lines));
onMessage('error', (message) => {
  appendLog('debug', [`page: the host refused a message: ${message.text}`]);
});
