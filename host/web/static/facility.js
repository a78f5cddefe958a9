// The facility pane: the devices the hello names, and forms that change a crosspoint or a slot
// at the device itself, as if made at the router or the driver.
import { onMessage, send } from './connection.js';
import { registerPane } from './panes.js';

function showDevices(devices) {
  const body = document.querySelector('#devices tbody');
  body.textContent = '';
  for (const device of devices) {
    const row = document.createElement('tr');
    const size = device.kind === 'router'
      ? `${device.sources} x ${device.dests}` : `${device.slots} slots`;
    for (const text of [device.name + (device.alt ? ` (${device.alt})` : ''),
      String(device.device), device.type, size]) {
      const cell = document.createElement('td');
      cell.textContent = text;
      row.appendChild(cell);
    }
    row.addEventListener('click', () => {
      for (const form of document.querySelectorAll('.device-form')) {
        form.elements.device.value = device.device;
      }
      for (const other of body.children) other.classList.toggle('chosen', other === row);
    });
    body.appendChild(row);
  }
}

function facilityResult(result, fallback) {
  const out = document.getElementById('facility-result');
  out.className = `facility-result ${result.ok ? 'ok' : 'failed'}`;
  out.textContent = result.text || fallback;
}

function numberOf(form, name) {
  return Number(form.elements[name].value);
}

const routeForm = document.getElementById('route-form');
routeForm.addEventListener('submit', (event) => {
  event.preventDefault();
  send({ op: 'route', device: numberOf(routeForm, 'device'),
    source: numberOf(routeForm, 'source'), dest: numberOf(routeForm, 'dest') })
    .then((result) => facilityResult(result, 'routed'));
});
document.getElementById('route-read').addEventListener('click', () => {
  send({ op: 'query', kind: 'dest', device: numberOf(routeForm, 'device'),
    index: numberOf(routeForm, 'dest') }).then((result) => facilityResult(result, ''));
});
const slotForm = document.getElementById('slot-form');
slotForm.addEventListener('submit', (event) => {
  event.preventDefault();
  send({ op: 'slot', device: numberOf(slotForm, 'device'), index: numberOf(slotForm, 'index'),
    text: slotForm.elements.text.value }).then((result) => facilityResult(result, 'written'));
});
document.getElementById('slot-read').addEventListener('click', () => {
  send({ op: 'query', kind: 'slot', device: numberOf(slotForm, 'device'),
    index: numberOf(slotForm, 'index') })
    .then((result) => facilityResult({ ok: result.ok, text: `slot holds "${result.text}"` }, ''));
});

onMessage('hello', (message) => showDevices(message.devices || []));
registerPane({ id: 'facility', label: 'Facility' });
