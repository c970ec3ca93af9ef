import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  addRamp, buildPalette, changeRamp, expand6To8, moveRamp, nearest6, readRamps, removeRamp, shownColour,
} from '../../studio/palette.js';
import { differingRange } from '../../studio/script_text.js';
import { bundledScenes, native, nativePalette } from './native.mjs';

test('every bundled scene\'s ramps read and write back byte for byte', () => {
  for (const [name, text] of bundledScenes) {
    const ramps = readRamps(text);
    assert.ok(ramps.length > 0, name);
    ramps.forEach((ramp, index) => assert.equal(changeRamp(text, index, { ...ramp }), text, `${name} ramp ${index + 1}`));
  }
});

test('one end colour changed changes only its two characters', () => {
  const [, text] = bundledScenes[0];
  const ramps = readRamps(text);
  for (const [field, column] of [['r0', 10], ['r1', 13], ['g0', 16], ['g1', 19], ['b0', 22], ['b1', 25], ['first', 1], ['last', 5]]) {
    const index = ramps.length - 1;
    const value = field === 'first' || field === 'last' ? 7 : (ramps[index][field] + 1) % 64;
    const change = differingRange(text, changeRamp(text, index, { [field]: value }));
    const lineStart = text.split('\n').slice(0, ramps[index].line).join('\n').length + 1;
    assert.ok(change.start >= lineStart + column && change.end <= lineStart + column + (column < 10 ? 3 : 2), field);
  }
});

test('the palette is built as the show builds it', () => {
  const ramp = (line) => readRamps(line)[0];
  const channel = (line) => Array.from(buildPalette([ramp(line)]).red);
  assert.deepEqual(channel('p000 063  00 63 00 00 00 00').slice(0, 64), Array.from({ length: 64 }, (_, i) => i));
  assert.deepEqual(channel('p000 031  00 63 00 00 00 00').slice(28, 32), [56, 58, 60, 62]);
  assert.equal(channel('p000 255  63 00 00 00 00 00')[255], 0);
  assert.ok(channel('p100 050  63 63 00 00 00 00').every((v) => v === 0));  // last below first
  assert.deepEqual(channel('p010 010  20 40 00 00 00 00').slice(9, 12), [0, 20, 0]);  // a span of 0
  assert.equal(expand6To8(63), 255);
  for (let v = 0; v < 64; v += 1) assert.equal(nearest6(expand6To8(v)), v);
});

test('the strip shows the native show\'s colours', { skip: !native && 'no native program' }, () => {
  for (const [name, text] of bundledScenes) {
    const palette = buildPalette(readRamps(text));
    assert.deepEqual(Array.from({ length: 256 }, (_, i) => shownColour(palette, i)), nativePalette(text), name);
  }
});

test('ramps are added, removed and reordered as whole lines', () => {
  const text = 'm 1\np000 127  00 63 00 00 00 00\np128 255  63 00 00 00 00 00\n';
  assert.equal(moveRamp(text, 0, 1), 'm 1\np128 255  63 00 00 00 00 00\np000 127  00 63 00 00 00 00\n');
  assert.equal(moveRamp(text, 0, -1), text);
  assert.equal(removeRamp(text, 0), 'm 1\np128 255  63 00 00 00 00 00\n');
  assert.equal(addRamp(text), `${text}p000 255  00 63 00 63 00 63\n`);
  assert.equal(addRamp('m 1\nod 1\n'), 'm 1\np000 255  00 63 00 63 00 63\nod 1\n');
});
