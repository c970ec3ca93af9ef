import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  blockFromCells, cellsOfPicture, countCells, emptyCells, findPictures, inverted, kSide, lineCells, mirrored,
  shifted, writePicture,
} from '../../studio/picture.js';
import { bundledScenes, native, nativePictureBlock } from './native.mjs';

const cellsWith = (points) => {
  const cells = emptyCells();
  for (const [x, y] of points) cells[y * kSide + x] = 1;
  return cells;
};
const drawingOf = (cells) => {
  let text = '';
  for (let y = 0; y < kSide; y += 1) {
    for (let x = 0; x < kSide; x += 1) text += cells[y * kSide + x] ? '#' : ' ';
    text += '\n';
  }
  return text;
};

test('every bundled picture reads into the grid and writes back byte for byte', () => {
  for (const [name, text] of bundledScenes) {
    for (const picture of findPictures(text)) {
      const cells = cellsOfPicture(text, picture);
      assert.equal(writePicture(text, picture, Number(picture.object), cells), text, `${name} object ${picture.object}`);
    }
  }
});

test('the grid is upright: screen column x is block row x, screen row y its column y', () => {
  for (const [x, y] of [[0, 0], [24, 0], [0, 24], [24, 24], [3, 17]]) {
    const rows = blockFromCells(1, cellsWith([[x, y]])).split('\n');
    assert.equal(rows[1 + x][1 + y], '.', `cell ${x},${y}`);
    assert.equal(rows.join('').split('.').length - 1, 1);
  }
});

test('painted cells write exactly the block --picture writes for the same drawing', { skip: !native && 'no native program' }, () => {
  const drawings = [
    [[0, 0], [24, 24], [12, 12]],
    lineCells(0, 0, 24, 10),
    Array.from({ length: kSide }, (_, i) => [i, 24 - i]).concat([[2, 5], [3, 5]]),
  ];
  for (const points of drawings) {
    // A full 25 x 25 drawing: --picture centres nothing (a border of # keeps its size).
    const cells = cellsWith([...points, [0, 0], [24, 0], [0, 24], [24, 24]]);
    assert.equal(blockFromCells(4, cells), nativePictureBlock(4, drawingOf(cells)));
  }
});

test('mirror, invert, shift and lines', () => {
  const cells = cellsWith([[0, 0], [5, 7]]);
  assert.deepEqual(mirrored(cells), cellsWith([[24, 0], [19, 7]]));
  assert.equal(countCells(inverted(cells)), 625 - 2);
  for (const [dx, dy, moved] of [[1, 0, [[1, 0], [6, 7]]], [0, 1, [[0, 1], [5, 8]]], [-1, 0, [[4, 7]]], [0, -1, [[5, 6]]]]) {
    assert.deepEqual(shifted(cells, dx, dy), cellsWith(moved), `shift ${dx},${dy}`);
  }
  assert.deepEqual(lineCells(0, 0, 3, 0), [[0, 0], [1, 0], [2, 0], [3, 0]]);
  assert.deepEqual(lineCells(2, 2, 0, 0), [[2, 2], [1, 1], [0, 0]]);
  assert.equal(lineCells(0, 0, 24, 7).length, 25);
});

test('pictures are found as the reader takes them', () => {
  const rows = (n) => Array(n).fill('|.                        |');
  for (const [lines, expected] of [
    [['m 1', 'od 1', ...rows(25), 'od 2', ...rows(25)], [['1', 25], ['2', 25]]],
    [['od 1', ...rows(25)], []],                          // no DOT mode: no picture
    [['m 1', 'od 3', ...rows(4)], [['3', 4]]],            // cut short by the end
    [['m 1', 'od 1', 'od 2', ...rows(24), 'od 5'], [['1', 25], ['5', 0]]],  // od 2 is a row
  ]) {
    assert.deepEqual(findPictures(lines.join('\n')).map((p) => [p.object, p.rowLines.length]), expected, lines.slice(0, 3).join('|'));
  }
});
