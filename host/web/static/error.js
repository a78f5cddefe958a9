// A control the host could not make: the reason, plainly.
import { registerControl } from './controls.js';

registerControl('error', {
  role: 'note',
  render(view, p) {
    view.el.textContent = p.text || 'error';
    view.el.title = p.text || '';
  },
});
