// The picture painter: the picture of one od block as a 25 x 25 grid, upright as the
// dots appear on the screen. A click or drag sets or clears dots (what the first cell
// becomes), Shift+drag draws a straight line, arrow keys move between cells, Space
// or Enter switches one and Shift+arrows draw dots along the way. The grid is an ARIA grid of 25 rows of 25 cells, each labelled
// with its row, column and state; the grid holds the focus and names the active cell
// (aria-activedescendant), so it is one stop for Tab and its cells are no separate
// targets. Every change writes the whole od block.
import { el } from './dom.js';
import {
  cellsFromRows, cellsOfPicture, countCells, emptyCells, findPictures, freeObjectNumber, inverted,
  kMaxDots, kSide, lineCells, mirrored, shifted, writePicture,
} from './picture.js';
import { durationField, fieldById, readSetting, writeSetting } from './settings.js';
import { durationForNew, templateSettings } from './template.js';
import { blockFromImage, blockFromTextDrawing, cellReach, imagePixels, pngTooLarge } from './module_calls.js';

const kNew = 'new';
const kBoundsDelayMs = 150;

export class Painter {
  constructor(studio) {
    this.studio = studio;
    this.selected = null;  // the object number (a character) of the picture shown, or kNew
    this.cells = emptyCells();
    this.focusIndex = 0;
    this.mirror = false;
    this.drag = null;
    this.picker = el('select', { 'aria-label': 'Picture', onchange: () => this.choose(this.picker.value) });
    this.count = el('span', { className: 'dot-count', role: 'status' });
    this.mirrorButton = el('button', { type: 'button', 'aria-pressed': 'false', text: 'Mirror',
      title: 'Paint both halves at once, mirrored left to right', onclick: () => this.toggleMirror() });
    this.grid = el('div', { role: 'grid', className: 'picture-grid', tabindex: '0',
      'aria-label': 'Picture, 25 by 25 cells: arrow keys move, Space switches a dot, Shift+arrows draw' });
    this.boundsNote = el('p', { className: 'bounds-note' });
    this.cellElements = [];
    for (let y = 0; y < kSide; y += 1) {
      const row = el('div', { role: 'row' });
      for (let x = 0; x < kSide; x += 1) {
        const cell = el('div', { role: 'gridcell', id: `studio-cell-${y * kSide + x}` });
        cell.dataset.index = String(y * kSide + x);
        this.cellElements.push(cell);
        row.append(cell);
      }
      this.grid.append(row);
    }
    this.setFocusIndex(0, false);
    this.grid.addEventListener('keydown', (event) => this.key(event));
    this.grid.addEventListener('pointerdown', (event) => this.pointerDown(event));
    this.grid.addEventListener('pointermove', (event) => this.pointerMove(event));
    this.grid.addEventListener('pointerup', () => this.pointerUp());
    this.grid.addEventListener('pointercancel', () => this.pointerUp());
    // A file dropped onto the grid is imported as "Import image…" does.
    this.grid.addEventListener('dragover', (event) => {
      if (!event.dataTransfer?.types.includes('Files')) return;
      event.preventDefault();
      event.stopPropagation();
      event.dataTransfer.dropEffect = 'copy';
    });
    this.grid.addEventListener('drop', (event) => {
      const file = event.dataTransfer?.files[0];
      if (!file) return;
      event.preventDefault();
      event.stopPropagation();
      this.importFile(file);
    });
    // A button's name is its text, its title says more; an arrow's name is what it does
    // (no title then: it would be read again as its description).
    const button = (text, title, action) => el('button', { type: 'button', text, title: /\w/.test(text) ? title : null,
      'aria-label': /\w/.test(text) ? null : title, onclick: action });
    this.fileInput = el('input', { type: 'file', accept: 'image/png,image/*,text/plain,.txt', hidden: true,
      'aria-label': 'Drawing to import', onchange: () => this.importFile() });
    this.invertImport = el('input', { type: 'checkbox' });
    this.importMessage = el('span', { className: 'studio-note', role: 'status' });
    this.element = el('section', { className: 'studio-part', 'aria-labelledby': 'studio-painter-title' },
      el('h3', { id: 'studio-painter-title', text: 'Picture' }),
      el('div', { className: 'studio-row' }, this.picker, this.count),
      this.grid,
      this.boundsNote,
      el('div', { className: 'studio-row' },
        this.mirrorButton,
        button('Clear', 'Clear every dot', () => this.edit(emptyCells())),
        button('Invert', 'Dots where there are none, and none where there are', () => this.edit(inverted(this.cells))),
        button('Flip', 'Mirror the picture left to right', () => this.edit(mirrored(this.cells)))),
      el('div', { className: 'studio-row', role: 'group', 'aria-label': 'Shift the picture by one cell' },
        el('span', { className: 'shift-label', 'aria-hidden': 'true', text: 'Shift by a cell' }),
        button('←', 'Shift left by one cell', () => this.edit(shifted(this.cells, -1, 0))),
        button('↑', 'Shift up by one cell', () => this.edit(shifted(this.cells, 0, -1))),
        button('↓', 'Shift down by one cell', () => this.edit(shifted(this.cells, 0, 1))),
        button('→', 'Shift right by one cell', () => this.edit(shifted(this.cells, 1, 0)))),
      el('div', { className: 'studio-row' },
        button('Import image…', 'A PNG image or a text drawing, made into the picture as --picture makes it',
          () => this.fileInput.click()),
        el('label', {}, this.invertImport, ' the other shade'),
        this.fileInput, this.importMessage));
  }

  refresh(text) {
    const pictures = findPictures(text);
    this.pictures = pictures;
    const free = freeObjectNumber(pictures);
    const options = pictures.map((p) => new Option(`Object ${p.object}`, p.object));
    if (free !== null) options.push(new Option(`New picture (object ${free})`, kNew));
    this.freeNumber = free;
    this.picker.replaceChildren(...options);
    const gone = this.selected !== kNew && !pictures.some((p) => p.object === this.selected);
    if (this.selected === null || gone || (this.selected === kNew && !this.chosenNew)) {
      this.selected = pictures.length ? pictures[0].object : kNew;
    }
    this.picker.value = this.selected;
    if (!this.drag) this.show(this.selected === kNew ? emptyCells() : cellsOfPicture(text, this.current()));
    this.markScreenBounds(text);
  }

  // The cells whose dot would leave the screen at some angle of the scene's turn are
  // marked (after a pause in the changes: the module computes them).
  markScreenBounds(text) {
    clearTimeout(this.boundsTimer);
    const sequence = (this.boundsSequence = (this.boundsSequence ?? 0) + 1);
    this.boundsTimer = setTimeout(async () => {
      let outside = '';
      try {
        outside = await cellReach(new TextEncoder().encode(text));
      } catch {}
      if (sequence !== this.boundsSequence) return;
      this.cellElements.forEach((cell, i) => cell.classList.toggle('outside', outside[i] === '1'));
      const count = [...outside].filter((c) => c === '1').length;
      this.boundsNote.textContent = count ? `Dots in the shaded cells leave the screen as the picture turns.` : '';
    }, kBoundsDelayMs);
  }

  // The picture whose od line or rows hold line (an index), if any, becomes the one shown.
  followLine(line) {
    const picture = (this.pictures ?? []).find((p) => line >= p.odLine && line <= p.odLine + p.rowLines.length);
    if (!picture || picture.object === this.selected) return;
    this.selected = picture.object;
    this.chosenNew = false;
    this.refresh(this.studio.text);
  }

  current() {
    return this.pictures.filter((p) => p.object === this.selected).pop() ?? null;
  }

  choose(value) {
    this.selected = value;
    this.chosenNew = value === kNew;
    this.refresh(this.studio.text);
  }

  objectNumber() {
    return this.selected === kNew ? this.freeNumber : Number(this.selected);
  }

  show(cells) {
    this.cells = cells;
    const dots = countCells(cells);
    this.cellElements.forEach((cell, i) => {
      const on = cells[i] === 1;
      cell.classList.toggle('on', on);
      const label = `row ${Math.floor(i / kSide) + 1}, column ${(i % kSide) + 1}, ${on ? 'dot' : 'empty'}`;
      if (cell.getAttribute('aria-label') !== label) cell.setAttribute('aria-label', label);
    });
    // Written only when it changes: each write is said again by a screen reader.
    const count = `${dots} of ${kMaxDots} dots${dots > kMaxDots ? ': too many, the show stops with status 5' : ''}`;
    if (this.count.textContent !== count) this.count.textContent = count;
    this.count.classList.toggle('over', dots > kMaxDots);
  }

  // Writes cells as the picture's block (a new picture also gets the DOT mode it needs to
  // be read and an object count that includes it).
  edit(cells) {
    this.show(cells);
    const number = this.objectNumber();
    if (number === null) return;
    let text = this.studio.text;
    let picture = null;
    if (this.selected === kNew) {
      // Painting into an empty editor starts a scene that shows: skews, a palette, a turn.
      if (text.trim() === '') text = templateSettings();
      const mode = readSetting(text, fieldById('m'));
      if (mode.fromDefault || mode.value !== 1) text = writeSetting(text, fieldById('m'), 1);
      const count = readSetting(text, fieldById('os'));
      if (count.fromDefault || count.value < number) text = writeSetting(text, fieldById('os'), number);
      // A new picture is shown as long as the scene's last one (one frame without a line).
      if (readSetting(text, durationField(number)).fromDefault) text = writeSetting(text, durationField(number), durationForNew(text));
      this.selected = String(number);
      this.chosenNew = false;
    } else {
      picture = findPictures(text).filter((p) => p.object === this.selected).pop() ?? null;
    }
    this.studio.change(writePicture(text, picture, number, cells));
  }

  toggleMirror() {
    this.mirror = !this.mirror;
    this.mirrorButton.setAttribute('aria-pressed', String(this.mirror));
  }

  withCell(cells, x, y, value) {
    cells[y * kSide + x] = value;
    if (this.mirror) cells[y * kSide + (kSide - 1 - x)] = value;
  }

  setFocusIndex(index, focus = true) {
    this.cellElements[this.focusIndex ?? 0].classList.remove('active');
    this.focusIndex = index;
    this.cellElements[index].classList.add('active');
    this.grid.setAttribute('aria-activedescendant', this.cellElements[index].id);
    if (focus) this.grid.focus({ preventScroll: true });
  }

  // Arrows move, Space and Enter switch a dot, Shift+arrows draw dots as they move (the
  // cell left and the cell reached). Alt, Meta and Ctrl with any key but Home and End
  // are the browser's (Alt+Left goes back).
  key(event) {
    if (event.altKey || event.metaKey) return;
    if (event.ctrlKey && event.key !== 'Home' && event.key !== 'End') return;
    const x = this.focusIndex % kSide;
    const y = Math.floor(this.focusIndex / kSide);
    const moves = {
      ArrowLeft: [Math.max(0, x - 1), y], ArrowRight: [Math.min(kSide - 1, x + 1), y],
      ArrowUp: [x, Math.max(0, y - 1)], ArrowDown: [x, Math.min(kSide - 1, y + 1)],
      Home: [0, event.ctrlKey ? 0 : y], End: [kSide - 1, event.ctrlKey ? kSide - 1 : y],
    };
    if (moves[event.key]) {
      event.preventDefault();
      const [nx, ny] = moves[event.key];
      this.setFocusIndex(ny * kSide + nx);
      if (event.shiftKey && event.key.startsWith('Arrow')) {
        const cells = this.cells.slice();
        this.withCell(cells, x, y, 1);
        this.withCell(cells, nx, ny, 1);
        if (cells.some((cell, i) => cell !== this.cells[i])) this.edit(cells);
      }
    } else if (event.key === ' ' || event.key === 'Enter') {
      event.preventDefault();
      const cells = this.cells.slice();
      this.withCell(cells, x, y, 1 - cells[this.focusIndex]);
      this.edit(cells);
    }
  }

  cellAt(event) {
    const box = this.grid.getBoundingClientRect();
    const x = Math.floor(((event.clientX - box.left) / box.width) * kSide);
    const y = Math.floor(((event.clientY - box.top) / box.height) * kSide);
    return [Math.min(kSide - 1, Math.max(0, x)), Math.min(kSide - 1, Math.max(0, y))];
  }

  pointerDown(event) {
    if (event.button !== 0) return;
    event.preventDefault();
    const [x, y] = this.cellAt(event);
    this.grid.setPointerCapture(event.pointerId);
    this.setFocusIndex(y * kSide + x);
    const value = 1 - this.cells[y * kSide + x];
    this.drag = { base: this.cells.slice(), start: [x, y], last: [x, y], value, line: event.shiftKey };
    const cells = this.drag.base.slice();
    this.withCell(cells, x, y, value);
    this.drag.painted = cells;
    this.show(cells);
  }

  pointerMove(event) {
    if (!this.drag) return;
    const [x, y] = this.cellAt(event);
    const drag = this.drag;
    if (x === drag.last[0] && y === drag.last[1]) return;
    if (drag.line) {
      const cells = drag.base.slice();
      for (const [cx, cy] of lineCells(drag.start[0], drag.start[1], x, y)) this.withCell(cells, cx, cy, drag.value);
      drag.painted = cells;
    } else {
      for (const [cx, cy] of lineCells(drag.last[0], drag.last[1], x, y)) this.withCell(drag.painted, cx, cy, drag.value);
    }
    drag.last = [x, y];
    this.show(drag.painted);
  }

  pointerUp() {
    if (!this.drag) return;
    const { painted } = this.drag;
    this.drag = null;
    this.edit(painted);
  }

  // file: the chosen file, or one dropped onto the grid.
  async importFile(file = this.fileInput.files[0]) {
    this.fileInput.value = '';
    if (!file) return;
    const number = this.objectNumber();
    if (number === null) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    const isPng = bytes.length >= 8 && bytes[0] === 0x89 && bytes[1] === 0x50 && bytes[2] === 0x4e && bytes[3] === 0x47;
    let result;
    const tooLarge = isPng ? pngTooLarge(bytes) : null;
    try {
      result = tooLarge ? { error: tooLarge } : isPng
        ? await blockFromImage(await imagePixels(new Blob([bytes])), number, this.invertImport.checked)
        : await blockFromTextDrawing(bytes, number);
    } catch (error) {
      result = { error: `the image cannot be read (${error.message})` };
    }
    if (result.error) {
      this.importMessage.textContent = `${file.name}: ${result.error}`;
      return;
    }
    this.importMessage.textContent = result.thinnedFrom
      ? `${file.name}: ${result.thinnedFrom} dots thinned evenly to ${result.dots}`
      : `${file.name}: ${result.dots} dots`;
    this.edit(cellsFromRows(result.block.split('\n').slice(1, 1 + kSide)));
  }
}
