// Object pictures, upright: a 25 x 25 grid of cells as the dots appear on the screen
// (cells[y * 25 + x], the top row first), read from and written to the od block. The show
// reads a block transposed: its row r is the screen's column r and its picture column c
// (character c + 1 of the row) the screen's row c. The block written is the one --picture
// prints: "od N", then 25 rows of a '|' margin, the 25 columns ('.' a dot) and a '|'.
import { pictureRows } from '../scene_layout.js';
import { insertLines, joinLines, splitLines } from './script_text.js';

export const kSide = 25;
export const kMaxDots = 291;

// The pictures of the script as the reader takes them (an od line in DOT mode and the up
// to 25 lines after it): [{ object (the character in column 3), odLine, rowLines }].
export function findPictures(text) {
  const lines = splitLines(text);
  const rows = pictureRows(lines);
  const pictures = [];
  let dots = false;
  for (let i = 0; i < lines.length; i += 1) {
    if (rows[i] !== null) continue;
    if (lines[i][0] === 'm') dots = lines[i][2] === '1';
    if (!dots || !lines[i].startsWith('od')) continue;
    const rowLines = [];
    while (rowLines.length < kSide && rows[i + 1 + rowLines.length]?.row === rowLines.length) {
      rowLines.push(i + 1 + rowLines.length);
    }
    pictures.push({ object: lines[i][3] ?? '', odLine: i, rowLines });
  }
  return pictures;
}

export function emptyCells() {
  return new Uint8Array(kSide * kSide);
}

// The cells of a picture from its rows' text: a full stop at character y + 1 of row x.
export function cellsFromRows(rowTexts) {
  const cells = emptyCells();
  rowTexts.forEach((row, x) => {
    for (let y = 0; y < kSide; y += 1) if (row[y + 1] === '.') cells[y * kSide + x] = 1;
  });
  return cells;
}

export function cellsOfPicture(text, picture) {
  const lines = splitLines(text);
  return cellsFromRows(picture.rowLines.map((i) => lines[i]));
}

export function countCells(cells) {
  return cells.reduce((total, cell) => total + cell, 0);
}

// The od block for the cells, each line ending with a line feed.
export function blockFromCells(objectNumber, cells) {
  let block = `od ${objectNumber}\n`;
  for (let row = 0; row < kSide; row += 1) {
    let line = '|';
    for (let column = 0; column < kSide; column += 1) line += cells[column * kSide + row] ? '.' : ' ';
    block += `${line}|\n`;
  }
  return block;
}

// The text with the picture's od line and rows replaced by the block for cells; a
// picture that is not in the text yet is added at the end.
export function writePicture(text, picture, objectNumber, cells) {
  const blockLines = blockFromCells(objectNumber, cells).split('\n').slice(0, -1);
  if (!picture) return insertLines(text, Infinity, blockLines);
  const lines = splitLines(text);
  const last = picture.rowLines.length ? picture.rowLines[picture.rowLines.length - 1] : picture.odLine;
  lines.splice(picture.odLine, last - picture.odLine + 1, ...blockLines);
  return joinLines(lines);
}

// Cell edits, each a new array.
export function mirrored(cells) {
  const out = emptyCells();
  for (let y = 0; y < kSide; y += 1) for (let x = 0; x < kSide; x += 1) out[y * kSide + x] = cells[y * kSide + (kSide - 1 - x)];
  return out;
}

export function inverted(cells) {
  return cells.map((cell) => 1 - cell);
}

// Moved by dx, dy cells; what leaves the grid is lost.
export function shifted(cells, dx, dy) {
  const out = emptyCells();
  for (let y = 0; y < kSide; y += 1) {
    for (let x = 0; x < kSide; x += 1) {
      const fromX = x - dx;
      const fromY = y - dy;
      if (fromX >= 0 && fromY >= 0 && fromX < kSide && fromY < kSide) out[y * kSide + x] = cells[fromY * kSide + fromX];
    }
  }
  return out;
}

// The cells on the straight line from (x0, y0) to (x1, y1), ends included.
export function lineCells(x0, y0, x1, y1) {
  const cells = [];
  const dx = Math.abs(x1 - x0);
  const dy = -Math.abs(y1 - y0);
  const sx = x0 < x1 ? 1 : -1;
  const sy = y0 < y1 ? 1 : -1;
  let error = dx + dy;
  for (let x = x0, y = y0; ; ) {
    cells.push([x, y]);
    if (x === x1 && y === y1) break;
    const twice = 2 * error;
    if (twice >= dy) { error += dy; x += sx; }
    if (twice <= dx) { error += dx; y += sy; }
  }
  return cells;
}

// The lowest object number 1..9 without a picture, or null.
export function freeObjectNumber(pictures) {
  for (let n = 1; n <= 9; n += 1) if (!pictures.some((p) => p.object === String(n))) return n;
  return null;
}
