// The PC's 80 x 25 colour text screen, as the console wrote to it: each byte is shown at
// the cursor in the PC's character set (code page 437), a line feed is carriage return and
// line feed, a tab moves to the next multiple of 8, a backspace one column back, the bell
// shows nothing; writing past column 80 goes on at the next row, and the screen scrolls up
// from the last row. The cursor is placed by column and row counted from 1. Rows that
// scroll off the top or are cleared away are kept above the screen (a scrollback of the
// run's summary lines), and the cursor blinks by a timer that stops while the page is
// hidden.
export const kColumns = 80;
export const kRows = 25;
export const kScrollbackRows = 500;
const kBlinkMs = 530;

// Code page 437: the glyphs of bytes 0..31, 127 and 128..255.
const kLowGlyphs = ' ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼';
const kHighGlyphs =
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»' +
  '░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀' +
  'αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';

export function glyphOf(byte) {
  if (byte < 32) return kLowGlyphs[byte];
  if (byte === 127) return '⌂';
  if (byte < 128) return String.fromCharCode(byte);
  return kHighGlyphs[byte - 128];
}

export class TextScreen {
  constructor(element) {
    this.element = element;
    this.scrollback = [];
    this.clear();
    this.blinkTimer = null;
    this.blinking = false;
    if (typeof document !== 'undefined') {
      document.addEventListener('visibilitychange', () => this.setBlinking(this.blinking));
    }
  }

  // A new run: the scrollback goes with the old screen.
  reset() {
    this.scrollback = [];
    this.cells = null;
    this.clear();
  }

  // The cursor blinks only while asked (the show waits at its prompt) and the page is seen.
  setBlinking(on) {
    this.blinking = on;
    const run = on && !document.hidden;
    if (run && !this.blinkTimer) {
      this.blinkTimer = setInterval(() => this.element.classList.toggle('cursor-off'), kBlinkMs);
    } else if (!run && this.blinkTimer) {
      clearInterval(this.blinkTimer);
      this.blinkTimer = null;
    }
    if (!run) this.element.classList.remove('cursor-off');
  }

  keep(row) {
    this.scrollback.push(row.join('').trimEnd());
    if (this.scrollback.length > kScrollbackRows) this.scrollback.shift();
  }

  clear() {
    if (this.cells) {
      let last = this.cells.length - 1;
      while (last >= 0 && this.cells[last].every((c) => c === ' ')) last -= 1;
      for (let r = 0; r <= last; r += 1) this.keep(this.cells[r]);
    }
    this.cells = Array.from({ length: kRows }, () => new Array(kColumns).fill(' '));
    this.column = 0;
    this.row = 0;
    this.changed();
  }

  // Column and row from 1; a position off the screen is ignored.
  setCursor(column, row) {
    if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
    this.column = column - 1;
    this.row = row - 1;
    this.changed();
  }

  // bytes: a Uint8Array or an array of byte values.
  write(bytes) {
    for (const byte of bytes) this.put(byte);
    this.changed();
  }

  writeText(text) {
    this.write(new TextEncoder().encode(text));
  }

  put(byte) {
    switch (byte) {
      case 10:
        this.column = 0;
        this.lineFeed();
        return;
      case 13:
        this.column = 0;
        return;
      case 9:
        do this.put(32); while (this.column % 8 !== 0);
        return;
      case 8:
        if (this.column > 0) this.column -= 1;
        return;
      case 7:
        return;
    }
    this.cells[this.row][this.column] = glyphOf(byte);
    this.column += 1;
    if (this.column === kColumns) {
      this.column = 0;
      this.lineFeed();
    }
  }

  lineFeed() {
    if (this.row < kRows - 1) {
      this.row += 1;
      return;
    }
    this.keep(this.cells.shift());
    this.cells.push(new Array(kColumns).fill(' '));
  }

  // The 25 rows as text, each 80 characters wide.
  text() {
    return this.cells.map((row) => row.join('')).join('\n');
  }

  // The screen is drawn once per animation frame however much was written.
  changed() {
    if (this.pending) return;
    this.pending = true;
    requestAnimationFrame(() => {
      this.pending = false;
      this.render();
    });
  }

  render() {
    const box = this.element;
    const atBottom = box.scrollTop + box.clientHeight >= box.scrollHeight - 2;
    const rows = this.cells.map((row) => row.join(''));
    const kept = this.scrollback.length ? this.scrollback.join('\n') + '\n' : '';
    const line = rows[this.row];
    const before = line.slice(0, this.column);
    const under = line[this.column] ?? ' ';
    const after = line.slice(this.column + 1);
    this.element.replaceChildren(
      kept + rows.slice(0, this.row).map((r) => r + '\n').join('') + before,
      Object.assign(document.createElement('span'), { className: 'cursor', textContent: under }),
      after + rows.slice(this.row + 1).map((r) => '\n' + r).join(''),
    );
    if (atBottom) box.scrollTop = box.scrollHeight;
  }
}
