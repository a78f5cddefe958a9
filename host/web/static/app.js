// The panel host's page: draws the panels the host shows, at their geometry, from the picture
// the host sends over one WebSocket, and sends back the operator's clicks, list picks and
// keyboard entries. One module per concern, loaded as they are (no build step):
//   connection.js   the socket, the messages by type, the once-a-frame rule
//   stage.js        the panels and their controls, kept by key across updates and reconnects
//   controls.js     the registry of control kinds; one module draws each:
//   button.js label.js listbox.js keyboard.js progress.js component.js error.js
//   feedback.js     a refusal's reason at its control
//   shortcuts.js    Alt+T, Alt+U and ?
//   gallery.js      the panel files and the two views
//   panes.js        the side panes and their toggles: facility.js, history.js, help.js
//   logs.js         the debug output and the command texts
// A new control class is one module that calls registerControl, imported here; a new pane is
// one module that calls registerPane, imported here.
import './button.js';
import './label.js';
import './listbox.js';
import './keyboard.js';
import './progress.js';
import './component.js';
import './error.js';
import './gallery.js';
import './facility.js';
import './history.js';
import './logs.js';
import { pressButton } from './button.js';
import { connect, send, stats } from './connection.js';
import { controlKinds } from './controls.js';
import { toggleHelp } from './help.js';
import { listenForShortcuts } from './shortcuts.js';
import { panelCount, ready } from './stage.js';

listenForShortcuts({ press: pressButton, toggleHelp });
connect();

// For tests and benchmarks: the same messages the page sends, and what it has applied.
window.orvo = {
  ready,
  stats,
  send: (message) => send(message, null),
  panelCount,
  kinds: controlKinds,
};
