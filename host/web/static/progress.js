// Progress bars: value between left and right (0 and 100 unless set), as a fill and the value.
import { registerControl } from './controls.js';

registerControl('progress', {
  role: 'progressbar',
  setup(view) {
    const fill = document.createElement('div');
    fill.className = 'fill';
    const value = document.createElement('span');
    value.className = 'value';
    view.el.append(fill, value);
    view.fill = fill;
    view.value = value;
    view.el.setAttribute('aria-label', view.el.dataset.id);
  },
  render(view, p) {
    const left = Number(p.left) || 0;
    const right = p.right === undefined || p.right === '' ? 100 : Number(p.right);
    const value = Number(p.value) || 0;
    const share = right === left ? 0 : Math.min(1, Math.max(0, (value - left) / (right - left)));
    view.fill.style.width = `${share * 100}%`;
    view.value.textContent = p.value || '';
    view.el.setAttribute('aria-valuemin', String(left));
    view.el.setAttribute('aria-valuemax', String(right));
    view.el.setAttribute('aria-valuenow', String(value));
  },
});
