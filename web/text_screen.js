// The PC's 80 x 25 colour text screen, as the console wrote to it: each byte is shown at
// the cursor in the PC's character set (code page 437), a line feed is carriage return and
// line feed, a tab moves to the next multiple of 8, a backspace one column back, the bell
// shows nothing; writing past column 80 goes on at the next row, and the screen scrolls up
// from the last row. The cursor is placed by column and row counted from 1.
export const kColumns = 80;
export const kRows = 25;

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
    this.clear();
  }

  clear() {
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
    this.cells.shift();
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
    const rows = this.cells.map((row) => row.join(''));
    const line = rows[this.row];
    const before = line.slice(0, this.column);
    const under = line[this.column] ?? ' ';
    const after = line.slice(this.column + 1);
    this.element.replaceChildren(
      rows.slice(0, this.row).map((r) => r + '\n').join('') + before,
      Object.assign(document.createElement('span'), { className: 'cursor', textContent: under }),
      after + rows.slice(this.row + 1).map((r) => '\n' + r).join(''),
    );
  }
}
