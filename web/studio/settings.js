// The setting commands as controls see them: each field's line, columns, legal range and
// the line written when the script has none. The value shown is the one the show ends up
// with (the last line of its kind wins); a change is written into that line, or into a
// new line before the first picture or ramp.
import { pictureRows } from '../scene_layout.js';
import { fieldText, fieldValue, insertLines, splitLines, writeColumns, joinLines } from './script_text.js';

const starts = (prefix) => (line) => line.startsWith(prefix);
const skew = (axis) => (line) => line[0] === 't' && line[1] === 's' && line[2] === axis;
const duration = (n) => (line) => line[0] === 'o' && line[1] === 'l' && line[3] === String(n);

function field(id, label, group, match, template, column, width, min, max) {
  return { id, label, group, match, template, column, width, min, max };
}

// Angles run over 256 units a turn, so 0..255 covers every increment and start angle. The
// screen offsets place the origin on the 320 x 200 screen. The wind shift is X + 320 x Y,
// within two screen rows (what the smoke step may sample); a negative field could only
// be written with characters below '0', which the checker rightly calls a misread, so
// the controls write 0 and up (a negative wind typed by hand is still read and shown).
export const kSettingFields = [
  field('ir', 'Roll increment', 'Rotation', starts('ir'), 'ir 000', 3, 3, 0, 255),
  field('iy', 'Yaw increment', 'Rotation', starts('iy'), 'iy 000', 3, 3, 0, 255),
  field('ip', 'Pitch increment', 'Rotation', starts('ip'), 'ip 000', 3, 3, 0, 255),
  field('sr', 'Starting roll', 'Rotation', starts('sr'), 'sr 000', 3, 3, 0, 255),
  field('sy', 'Starting yaw', 'Rotation', starts('sy'), 'sy 000', 3, 3, 0, 255),
  field('sp', 'Starting pitch', 'Rotation', starts('sp'), 'sp 000', 3, 3, 0, 255),
  field('hx', 'Screen offset X', 'Placement', starts('hx'), 'hx 160', 3, 3, 0, 319),
  field('hy', 'Screen offset Y', 'Placement', starts('hy'), 'hy 100', 3, 3, 0, 199),
  field('tsx', 'X skew (tenths)', 'Placement', skew('x'), 'tsx 01', 4, 2, 0, 99),
  field('tsy', 'Y skew (tenths)', 'Placement', skew('y'), 'tsy 01', 4, 2, 0, 99),
  field('wx', 'Wind X', 'Smoke and morph', starts('w'), 'w 000 000', 2, 3, 0, 319),
  field('wy', 'Wind Y', 'Smoke and morph', starts('w'), 'w 000 000', 6, 3, 0, 1),
  field('z', 'Morph steps', 'Smoke and morph', starts('z'), 'z 32', 2, 2, 1, 99),
  field('m', 'Drawing (1 dots, 2 none)', 'Smoke and morph', starts('m'), 'm 1', 2, 1, 1, 2),
  field('os', 'Number of objects', 'Objects', starts('os'), 'os 1', 3, 1, 1, 9),
];

export function durationField(n) {
  return field(`ol${n}`, `Frames object ${n} is shown`, 'Objects', duration(n), `ol ${n}  100`, 6, 3, 0, 999);
}

export function fieldById(id) {
  const match = /^ol([1-9])$/.exec(id);
  return match ? durationField(Number(match[1])) : kSettingFields.find((f) => f.id === id);
}

// The command lines of the script: indices of lines that are not picture rows.
function commandLineIndices(lines) {
  const rows = pictureRows(lines);
  return lines.map((_, i) => i).filter((i) => rows[i] === null);
}

function lastLineOf(lines, setting) {
  const indices = commandLineIndices(lines).filter((i) => setting.match(lines[i]));
  return indices.length ? indices[indices.length - 1] : -1;
}

// { value, line (index or -1), fromDefault }: the value of the template when no line sets it.
export function readSetting(text, setting) {
  const lines = splitLines(text);
  const index = lastLineOf(lines, setting);
  const line = index >= 0 ? lines[index] : setting.template;
  return { value: fieldValue(line, setting.column, setting.width), line: index, fromDefault: index < 0 };
}

export function clampToRange(setting, value) {
  return Math.min(setting.max, Math.max(setting.min, Math.round(value)));
}

// Where a new setting line goes: before the first od or p line (a picture is read only
// when the m line stands before it), else at the end.
function newLineIndex(lines) {
  const first = commandLineIndices(lines).find((i) => /^(od|p)/.test(lines[i]));
  return first ?? lines.length;
}

// The text with the field set to value (clamped to its range).
export function writeSetting(text, setting, value) {
  const written = fieldText(clampToRange(setting, value), setting.width);
  const lines = splitLines(text);
  const index = lastLineOf(lines, setting);
  if (index >= 0) {
    lines[index] = writeColumns(lines[index], setting.column, written);
    return joinLines(lines);
  }
  return insertLines(text, newLineIndex(lines), [writeColumns(setting.template, setting.column, written)]);
}
