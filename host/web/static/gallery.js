// The gallery of panel files, the workstation this host is, and the two views (the gallery
// and the workstation's panels).
import { onMessage, send } from './connection.js';
import { layoutStage, mainPanel, onMainPanel } from './stage.js';

let galleryState = { main: '', panels: [] };

function showWorkstation({ number, name }) {
  const shown = document.getElementById('workstation-id');
  if (!number) {
    shown.textContent = 'Workstation 0 (none set)';
  } else {
    shown.textContent = name ? `Workstation ${number}: ${name}` : `Workstation ${number}`;
  }
}

// Those at the top of the panel root in the list, those in its folders in a list of their own.
function applyGallery(message) {
  galleryState = message;
  const list = document.getElementById('gallery-list');
  const files = document.getElementById('gallery-files');
  list.textContent = '';
  files.textContent = '';
  for (const entry of message.panels) {
    const nested = entry.file.includes('/');
    const item = document.createElement('li');
    item.className = `${nested ? 'gallery-file' : 'gallery-item'}${entry.ok ? '' : ' broken'}`;
    item.dataset.file = entry.file;
    const name = document.createElement('span');
    name.className = 'gallery-name';
    name.textContent = entry.file.replace(/\.orvo_ui$/, '');
    const description = document.createElement('span');
    description.className = 'gallery-description';
    description.textContent = entry.description || (entry.ok ? 'No description' : '');
    const open = document.createElement('button');
    open.type = 'button';
    open.className = 'gallery-open';
    open.textContent = 'Open';
    open.setAttribute('aria-label', `Open ${name.textContent}`);
    open.disabled = !entry.ok;
    open.addEventListener('click', () => openPanel(entry.file, open));
    item.append(name, description, open);
    (nested ? files : list).appendChild(item);
  }
  document.getElementById('gallery-folders').hidden = files.childElementCount === 0;
  markCurrentInGallery();
}

function markCurrentInGallery() {
  const view = mainPanel();
  const current = view ? view.rec.file : galleryState.main;
  for (const item of document.querySelectorAll('.gallery-item, .gallery-file')) {
    item.classList.toggle('current', item.dataset.file === current);
  }
}

function openPanel(file, button) {
  send({ op: 'open', panel: file }, button).then((result) => {
    if (result.ok) showView('panel');
  });
}

export function showView(name) {
  const onPanel = name === 'panel';
  document.getElementById('gallery').hidden = onPanel;
  document.getElementById('workstation').hidden = !onPanel;
  document.getElementById('nav-gallery').classList.toggle('active', !onPanel);
  document.getElementById('nav-panel').classList.toggle('active', onPanel);
  const hash = onPanel ? '#panel' : '#panels';
  if (location.hash !== hash) history.replaceState(null, '', hash);
  if (onPanel) layoutStage();
}

onMessage('hello', (message) => showWorkstation(message.workstation || { number: 0, name: '' }));
onMessage('gallery', applyGallery);
onMainPanel(markCurrentInGallery);
document.getElementById('nav-gallery').addEventListener('click', () => showView('gallery'));
document.getElementById('nav-panel').addEventListener('click', () => showView('panel'));
showView(location.hash === '#panel' ? 'panel' : 'gallery');
