import assert from 'node:assert/strict';
import { test } from 'node:test';
import { differingRange, fieldText, fieldValue, insertLines, writeColumns } from '../../studio/script_text.js';

test('fields are read by the digit rule and written zero-padded', () => {
  for (const [line, column, width, value] of [
    ['ir 002', 3, 3, 2], ['w 00/ 000', 2, 3, -1], ['hx   1', 3, 3, -16 * 110 + 1], ['tsx 9', 4, 2, 90],
    ['z 48 frames', 2, 2, 48], ['ir 002\r', 3, 3, 2],
  ]) assert.equal(fieldValue(line, column, width), value, `${line} at ${column}`);
  for (const [value, width, text] of [[0, 3, '000'], [7, 3, '007'], [255, 3, '255'], [9, 2, '09'], [-1, 3, '00/'], [-9, 3, '00\''], [3, 1, '3']]) {
    assert.equal(fieldText(value, width), text);
    assert.equal(fieldValue(text, 0, width), value);
  }
});

test('writing columns keeps the rest of the line and pads a short one', () => {
  for (const [line, column, text, expected] of [
    ['z 48 frames per morph', 2, '32', 'z 32 frames per morph'], ['ir', 3, '005', 'ir 005'],
    ['ol 1  220\r', 6, '100', 'ol 1  100\r'], ['', 0, 'm', 'm'],
  ]) assert.equal(writeColumns(line, column, text), expected);
});

test('a change is reduced to the one range that differs', () => {
  for (const [before, after, range] of [
    ['abcdef', 'abXdef', { start: 2, end: 3, text: 'X' }], ['abc', 'abc', null],
    ['aaa', 'aaaa', { start: 3, end: 3, text: 'a' }], ['abc', '', { start: 0, end: 3, text: '' }],
  ]) {
    const change = differingRange(before, after);
    assert.deepEqual(change, range);
    if (change) assert.equal(before.slice(0, change.start) + change.text + before.slice(change.end), after);
  }
});

test('inserted lines keep the final line feed where it was', () => {
  assert.equal(insertLines('a\nb\n', Infinity, ['c']), 'a\nb\nc\n');
  assert.equal(insertLines('a\nb', Infinity, ['c']), 'a\nb\nc\n');
  assert.equal(insertLines('a\nb\n', 1, ['c']), 'a\nc\nb\n');
  assert.equal(insertLines('', Infinity, ['c']), 'c\n');
});
