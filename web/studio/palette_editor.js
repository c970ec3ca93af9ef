// The palette editor: the 256 entries as the screen will show them, each p ramp as a
// segment under the strip (drag it to move it, drag an end to stretch it), and a table of
// the ramps with their entries and end colours (colour pickers, kept to the screen's
// 6-bit steps); ramps can be added, removed and reordered (a later ramp wins where two
// overlap). Under it, the entries a fresh dot goes through as the smoke fades it.
import { el } from './dom.js';
import {
  addRamp, buildPalette, changeRamp, colourOf6, fadeEntries, kEntries, moveRamp, readRamps, removeRamp,
  shownColour, sixBitOf,
} from './palette.js';

// A ramp's row on the strip: its segment and end handles are 24 px tall, for fingers.
const kTrackRowPx = 28;

export class PaletteEditor {
  constructor(studio) {
    this.studio = studio;
    this.strip = el('canvas', { width: kEntries, height: 1, className: 'palette-strip', role: 'img',
      'aria-label': 'The 256 palette entries as the screen shows them' });
    this.track = el('div', { className: 'ramp-track', 'aria-hidden': 'true' });
    this.fade = el('canvas', { width: fadeEntries().length, height: 1, className: 'fade-strip', role: 'img',
      'aria-label': 'How a fresh dot fades: entry 255 down to 1, two entries a frame' });
    this.body = el('tbody');
    this.table = el('table', { className: 'ramp-table' },
      el('caption', { text: 'Ramps, applied in this order' }),
      el('thead', {}, el('tr', {}, ...['Ramp', 'First', 'Last', 'From', 'To', 'Order', 'Remove'].map(
        (name) => el('th', { scope: 'col', text: name })))),
      this.body);
    this.element = el('section', { className: 'studio-part', 'aria-labelledby': 'studio-palette-title' },
      el('h3', { id: 'studio-palette-title', text: 'Palette' }),
      this.strip, this.track,
      el('p', { className: 'studio-note', text: 'A fresh dot fades (entry 255 down to the fade\'s floor, entry 1):' }),
      this.fade, this.table,
      el('button', { type: 'button', text: 'Add ramp', 'data-focus': 'ramp:fallback',
        onclick: () => this.studio.change(addRamp(this.studio.text)) }));
    this.track.addEventListener('pointerdown', (event) => this.pointerDown(event));
    this.track.addEventListener('pointermove', (event) => this.pointerMove(event));
    this.track.addEventListener('pointerup', () => this.pointerUp());
    this.track.addEventListener('pointercancel', () => this.pointerUp());
  }

  refresh(text) {
    if (this.drag) return;
    const ramps = readRamps(text);
    // Rebuilt only when a ramp changed: most edits leave the palette as it was.
    const key = JSON.stringify(ramps);
    if (key === this.shownKey) return;
    this.shownKey = key;
    this.ramps = ramps;
    this.drawStrips(buildPalette(this.ramps));
    this.drawTrack(this.ramps);
    // The studio hands the focus of a replaced row's control to its twin (focus_keep.js).
    this.body.replaceChildren(...this.ramps.map((ramp, index) => this.row(ramp, index)));
  }

  drawStrips(palette) {
    const paint = (canvas, entries) => {
      const context = canvas.getContext('2d');
      entries.forEach((entry, x) => {
        context.fillStyle = shownColour(palette, entry);
        context.fillRect(x, 0, 1, 1);
      });
    };
    paint(this.strip, Array.from({ length: kEntries }, (_, i) => i));
    paint(this.fade, fadeEntries());
  }

  drawTrack(ramps) {
    this.track.replaceChildren(...ramps.map((ramp, index) => {
      const first = Math.max(0, Math.min(255, ramp.first));
      const last = Math.max(0, Math.min(255, ramp.last));
      const segment = el('div', { className: 'ramp-segment', title: `ramp ${index + 1}: entries ${ramp.first}..${ramp.last}` },
        el('span', { className: 'ramp-end start' }), el('span', { className: 'ramp-end end' }));
      segment.dataset.index = String(index);
      segment.style.left = `${(first / kEntries) * 100}%`;
      segment.style.width = `${(Math.max(1, last - first + 1) / kEntries) * 100}%`;
      segment.style.top = `${index * kTrackRowPx}px`;
      segment.style.background = `linear-gradient(to right, ${colourOf6(ramp.r0, ramp.g0, ramp.b0)}, ${colourOf6(ramp.r1, ramp.g1, ramp.b1)})`;
      return segment;
    }));
    this.track.style.height = `${Math.max(1, ramps.length) * kTrackRowPx}px`;
  }

  entryAt(event) {
    const box = this.track.getBoundingClientRect();
    return Math.round(((event.clientX - box.left) / box.width) * kEntries);
  }

  pointerDown(event) {
    const segment = event.target.closest('.ramp-segment');
    if (!segment || event.button !== 0) return;
    event.preventDefault();
    const index = Number(segment.dataset.index);
    const ramp = this.ramps[index];
    const part = event.target.classList.contains('start') ? 'start' : event.target.classList.contains('end') ? 'end' : 'body';
    this.track.setPointerCapture(event.pointerId);
    this.drag = { index, part, from: this.entryAt(event), first: ramp.first, last: ramp.last, segment };
  }

  dragged(event) {
    const { part, from, first, last } = this.drag;
    const delta = this.entryAt(event) - from;
    if (part === 'start') return { first: Math.max(0, Math.min(last, first + delta)), last };
    if (part === 'end') return { first, last: Math.min(255, Math.max(first, last + delta)) };
    const moved = Math.max(-first, Math.min(255 - last, delta));
    return { first: first + moved, last: last + moved };
  }

  pointerMove(event) {
    if (!this.drag) return;
    const { first, last } = this.dragged(event);
    this.drag.result = { first, last };
    this.drag.segment.style.left = `${(first / kEntries) * 100}%`;
    this.drag.segment.style.width = `${((last - first + 1) / kEntries) * 100}%`;
  }

  pointerUp() {
    if (!this.drag) return;
    const { index, result } = this.drag;
    this.drag = null;
    this.shownKey = null;
    if (result) this.studio.change(changeRamp(this.studio.text, index, result));
    else this.refresh(this.studio.text);
  }

  row(ramp, index) {
    const change = (fields) => this.studio.change(changeRamp(this.studio.text, index, fields));
    const entry = (what, label) => {
      const input = el('input', { type: 'number', min: 0, max: 255, step: 1, value: ramp[what], 'data-what': what,
        'data-focus': `ramp:${index}:${what}`, 'aria-label': `Ramp ${index + 1}: ${label} entry (0–255)` });
      input.addEventListener('change', () => { if (input.value !== '') change({ [what]: Number(input.value) }); });
      return input;
    };
    const colour = (end, label) => {
      const [r, g, b] = end === 0 ? [ramp.r0, ramp.g0, ramp.b0] : [ramp.r1, ramp.g1, ramp.b1];
      const input = el('input', { type: 'color', value: colourOf6(r, g, b), 'data-what': `colour${end}`,
        'data-focus': `ramp:${index}:colour${end}`,
        'aria-label': `Ramp ${index + 1}: ${label} colour (${r & 63}, ${g & 63}, ${b & 63} of 63)` });
      input.addEventListener('change', () => {
        const six = sixBitOf(input.value);
        // Only the channels whose shown value changed are written.
        const fields = {};
        [['r', r], ['g', g], ['b', b]].forEach(([channel, old], c) => {
          if ((old & 63) !== six[c]) fields[`${channel}${end}`] = six[c];
        });
        input.value = colourOf6(...six);
        if (Object.keys(fields).length) change(fields);
      });
      return input;
    };
    const button = (text, label, what, action, disabled = false) => el('button', { type: 'button', text, 'aria-label': label,
      'data-what': label.split(' ')[0], 'data-focus': `ramp:${index}:${what}`, disabled, onclick: action });
    // A moved ramp's button follows it to its new row.
    const move = (direction) => this.studio.change(moveRamp(this.studio.text, index, direction),
      { focus: `ramp:${index + direction}:${direction < 0 ? 'up' : 'down'}` });
    const row = el('tr', {},
      el('th', { scope: 'row', text: String(index + 1) }),
      el('td', {}, entry('first', 'first')), el('td', {}, entry('last', 'last')),
      el('td', {}, colour(0, 'start')), el('td', {}, colour(1, 'end')),
      el('td', {},
        button('↑', `Up: ramp ${index + 1} earlier`, 'up', () => move(-1), index === 0),
        button('↓', `Down: ramp ${index + 1} later`, 'down', () => move(1), index === this.ramps.length - 1)),
      el('td', {}, button('×', `Remove ramp ${index + 1}`, 'remove', () => this.studio.change(removeRamp(this.studio.text, index)))));
    row.dataset.index = String(index);
    return row;
  }
}
