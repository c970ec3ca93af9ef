// The objects of the show as a table in show order: each one's dots and the frames it is
// shown, moved by dragging a row or with its Up and Down buttons (Alt+Up and Alt+Down on
// the row). The number of objects that take part is a setting of its own above it.
import { el } from './dom.js';
import { draggedOrder, movedOrder, readObjects, reorderObjects } from './objects.js';
import { durationField, fieldById, writeSetting } from './settings.js';
import { settingControl } from './settings_panel.js';

export class ObjectTable {
  constructor(studio) {
    this.studio = studio;
    this.count = settingControl(studio, fieldById('os'));
    this.body = el('tbody');
    this.table = el('table', { className: 'object-table' },
      el('caption', { text: 'Objects in the order they are shown' }),
      el('thead', {}, el('tr', {},
        el('th', { scope: 'col', text: 'Object' }), el('th', { scope: 'col', text: 'Dots' }),
        el('th', { scope: 'col', text: 'Frames shown' }), el('th', { scope: 'col', text: 'Move' }))),
      this.body);
    this.element = el('section', { className: 'studio-part', 'aria-labelledby': 'studio-objects-title' },
      el('h3', { id: 'studio-objects-title', text: 'Objects' }), this.count.element, this.table);
  }

  // focus: where the moved row's control is afterwards.
  move(order, focus = null) {
    this.studio.change(reorderObjects(this.studio.text, order), { focus });
  }

  refresh(text) {
    this.count.refresh(text);
    const { objects } = readObjects(text);
    // Rebuilt only when an object changed.
    const key = JSON.stringify(objects);
    if (key === this.shownKey) return;
    this.shownKey = key;
    // The studio hands the focus of a replaced row's control to its twin (focus_keep.js).
    this.body.replaceChildren(...objects.map((object, position) => this.row(object, position, objects.length)));
  }

  row(object, position, length) {
    const setting = durationField(object.number);
    const duration = el('input', { type: 'number', min: setting.min, max: setting.max, step: 1, 'data-what': 'duration',
      'data-focus': `object:${position}:duration`,
      'aria-label': `Frames object ${object.number} is shown (${setting.min}–${setting.max})`,
      value: object.duration ?? '' });
    duration.addEventListener('change', () => {
      if (duration.value !== '') this.studio.change(writeSetting(this.studio.text, setting, Number(duration.value)));
    });
    const moveButton = (what, label, direction) => el('button', { type: 'button', text: label, 'data-what': what,
      'aria-label': `Move object ${object.number} ${what}`, disabled: position + direction < 0 || position + direction >= length,
      'data-focus': `object:${position}:${what}`,
      onclick: () => this.move(movedOrder(length, position, direction), `object:${position + direction}:${what}`) });
    const row = el('tr', { draggable: 'true', tabindex: '-1', 'data-focus': `object:${position}:row` },
      el('th', { scope: 'row', text: String(object.number) }),
      el('td', { text: object.dots === null ? 'no picture' : String(object.dots) }),
      el('td', {}, duration),
      el('td', {}, moveButton('up', '↑', -1), moveButton('down', '↓', 1)));
    row.dataset.position = String(position);
    row.addEventListener('keydown', (event) => {
      if (!event.altKey || (event.key !== 'ArrowUp' && event.key !== 'ArrowDown')) return;
      event.preventDefault();
      const direction = event.key === 'ArrowUp' ? -1 : 1;
      if (position + direction >= 0 && position + direction < length) {
        const what = event.target.dataset.focus?.split(':')[2] ?? 'row';
        this.move(movedOrder(length, position, direction), `object:${position + direction}:${what}`);
      }
    });
    row.addEventListener('dragstart', (event) => {
      event.dataTransfer.setData('text/x-smokedots-object', String(position));
      event.dataTransfer.effectAllowed = 'move';
    });
    row.addEventListener('dragover', (event) => {
      if (event.dataTransfer.types.includes('text/x-smokedots-object')) event.preventDefault();
    });
    row.addEventListener('drop', (event) => {
      event.preventDefault();
      const from = Number(event.dataTransfer.getData('text/x-smokedots-object'));
      if (from !== position) this.move(draggedOrder(length, from, position));
    });
    return row;
  }
}
