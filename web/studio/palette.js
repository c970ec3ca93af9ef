// Palette ramps: the p lines read into their eight fields and written back at their
// columns, and the 256 colours the show builds from them, as the screen shows them.
import { fieldText, fieldValue, joinLines, splitLines, writeColumns } from './script_text.js';
import { pictureRows } from '../scene_layout.js';

// [name, first column, width] of a p line's fields.
export const kRampFields = [
  ['first', 1, 3], ['last', 5, 3],
  ['r0', 10, 2], ['r1', 13, 2], ['g0', 16, 2], ['g1', 19, 2], ['b0', 22, 2], ['b1', 25, 2],
];
export const kNewRamp = 'p000 255  00 63 00 63 00 63';
export const kEntries = 256;
export const kColourMax = 63;

// The p lines of the script in order: [{ line (index), first, last, r0 ... b1 }].
export function readRamps(text) {
  const lines = splitLines(text);
  const rows = pictureRows(lines);
  const ramps = [];
  lines.forEach((line, index) => {
    if (rows[index] !== null || line[0] !== 'p') return;
    const ramp = { line: index };
    for (const [name, column, width] of kRampFields) ramp[name] = fieldValue(line, column, width);
    ramps.push(ramp);
  });
  return ramps;
}

// The line with those of the ramp's fields that differ from what the line holds written
// in; the other characters stay as they are.
export function writeRampLine(line, ramp) {
  let out = line;
  for (const [name, column, width] of kRampFields) {
    if (ramp[name] === undefined || fieldValue(out, column, width) === ramp[name]) continue;
    const limit = name === 'first' || name === 'last' ? 999 : 99;
    out = writeColumns(out, column, fieldText(Math.min(limit, Math.max(0, ramp[name])), width));
  }
  return out;
}

// The text with ramp number index (in readRamps order) changed by the fields in change.
export function changeRamp(text, index, change) {
  const ramps = readRamps(text);
  const lines = splitLines(text);
  const ramp = ramps[index];
  lines[ramp.line] = writeRampLine(lines[ramp.line], { ...ramp, ...change });
  return joinLines(lines);
}

// A new ramp after the last one (or before the first picture, or at the end).
export function addRamp(text, fields = {}) {
  const ramps = readRamps(text);
  const lines = splitLines(text);
  const line = writeRampLine(kNewRamp, { ...Object.fromEntries(kRampFields.map(([n, c, w]) => [n, fieldValue(kNewRamp, c, w)])), ...fields });
  let at = ramps.length ? ramps[ramps.length - 1].line + 1 : lines.length;
  if (!ramps.length) {
    const rows = pictureRows(lines);
    const od = lines.findIndex((l, i) => rows[i] === null && l.startsWith('od'));
    if (od >= 0) at = od;
    else if (text.endsWith('\n')) at = lines.length - 1;
  }
  lines.splice(at, 0, line);
  return joinLines(lines);
}

export function removeRamp(text, index) {
  const lines = splitLines(text);
  lines.splice(readRamps(text)[index].line, 1);
  return joinLines(lines);
}

// Swaps ramp index with ramp index + direction (later ramps win where they overlap).
export function moveRamp(text, index, direction) {
  const ramps = readRamps(text);
  const other = index + direction;
  if (other < 0 || other >= ramps.length) return text;
  const lines = splitLines(text);
  const a = ramps[index].line;
  const b = ramps[other].line;
  [lines[a], lines[b]] = [lines[b], lines[a]];
  return joinLines(lines);
}

const to16 = (value) => ((value + 0x8000) & 0xffff) - 0x8000;

// The palette the ramps build, as the show builds it: per channel a single-precision
// running value from the start colour, its step the difference over the span divided in
// double precision and rounded to single, each entry the running value truncated toward
// zero; entries outside 0..255 are skipped while the values run on. A span of 0 writes
// the start colour into its one entry. Returns { red, green, blue }: 256 values each.
export function buildPalette(ramps) {
  const palette = { red: new Int16Array(kEntries), green: new Int16Array(kEntries), blue: new Int16Array(kEntries) };
  for (const ramp of ramps) {
    const span = to16(ramp.last - ramp.first);
    const channels = [['red', ramp.r0, ramp.r1], ['green', ramp.g0, ramp.g1], ['blue', ramp.b0, ramp.b1]];
    const value = channels.map(([, start]) => Math.fround(start));
    const step = channels.map(([, start, end]) => (span === 0 ? 0 : Math.fround(to16(end - start) / span)));
    for (let i = ramp.first; i <= ramp.last; i = to16(i + 1)) {
      if (i >= 0 && i < kEntries) channels.forEach(([name], c) => { palette[name][i] = Math.trunc(value[c]); });
      for (let c = 0; c < 3; c += 1) value[c] = Math.fround(value[c] + step[c]);
      if (i === 0x7fff) break;
    }
  }
  return palette;
}

// 6-bit intensity to 8 bits as the display expands it (63 gives 255).
export function expand6To8(value6) {
  return Math.floor(((value6 & 63) * 255 + 31) / 63);
}

// An 8-bit intensity to the nearest 6-bit step.
export function nearest6(value8) {
  return Math.round((value8 * 63) / 255);
}

// The colour entry i reaches the screen with, as '#rrggbb': the low 6 bits of each value.
export function shownColour(palette, i) {
  const hex = (v) => expand6To8(v).toString(16).padStart(2, '0');
  return `#${hex(palette.red[i])}${hex(palette.green[i])}${hex(palette.blue[i])}`;
}

export function colourOf6(r, g, b) {
  const hex = (v) => expand6To8(v).toString(16).padStart(2, '0');
  return `#${hex(r)}${hex(g)}${hex(b)}`;
}

// '#rrggbb' to 6-bit [r, g, b].
export function sixBitOf(hexColour) {
  const value = parseInt(hexColour.slice(1), 16);
  return [nearest6((value >> 16) & 255), nearest6((value >> 8) & 255), nearest6(value & 255)];
}

// The entries a fresh dot goes through as the smoke fades it by 2 a frame: 255, 253, ...
// down to the floor, where averages of 2 and less stay.
export function fadeEntries() {
  const entries = [];
  for (let v = 255; ; v -= 2) {
    entries.push(v);
    if (v <= 2) break;
  }
  return entries;
}
