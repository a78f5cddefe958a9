// Labels: text the host shows, '|' breaking lines. A status to assistive technology, so a tally
// that a take changes is read out as it changes.
import { registerControl, setLines } from './controls.js';

// 0x7FFFFFFF is what the comms server and its clients answer for a limit nobody set.
const kUnsetLimit = '2147483647';

registerControl('label', {
  role: 'status',
  render(view, p) {
    const unset = p.text === kUnsetLimit;
    setLines(view.el, unset ? 'not set' : p.text);
    view.el.title = unset ? `not set (${kUnsetLimit})` : '';
  },
});
