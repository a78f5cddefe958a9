// A component's place: the panels the component shows sit inside it (stage.js puts them
// there), grouped under the control's id.
import { registerControl } from './controls.js';

registerControl('component', {
  role: 'group',
  setup(view) {
    view.el.setAttribute('aria-label', view.el.dataset.id);
  },
});
