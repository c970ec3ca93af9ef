// The scene script as lines and fixed-width fields, and whole-text changes reduced to the
// one range that differs. The studio's controls are functions from the script's text to
// its new text; the page then replaces only the range that changed, as one undo step.

// The lines of text without their line feeds; a carriage return before a line feed stays
// part of its line's ending, not of its columns (the show drops it).
export function splitLines(text) {
  return text.split('\n');
}

export function joinLines(lines) {
  return lines.join('\n');
}

function body(line) {
  return line.endsWith('\r') ? line.slice(0, -1) : line;
}

function ending(line) {
  return line.endsWith('\r') ? '\r' : '';
}

// The value of a fixed-width decimal field as the show reads it: each character's code
// minus the code of '0', times its place, with no check (a space or a sign gives a
// meaningless value). A character beyond the line's end counts as '0' here: the show
// would read what its line buffer holds, and the controls write the field in full.
export function fieldValue(line, column, width) {
  const text = body(line);
  let value = 0;
  for (let i = 0; i < width; i += 1) {
    const code = column + i < text.length ? text.charCodeAt(column + i) : 48;
    value = value * 10 + (code - 48);
  }
  return value;
}

// True when the field's characters are all digits and inside the line.
export function fieldIsDigits(line, column, width) {
  const text = body(line);
  return column + width <= text.length && /^[0-9]+$/.test(text.slice(column, column + width));
}

// The characters of a field of width that the show reads as value: zero-padded digits; a
// value from -9 to -1 as zeros and the character that many codes below '0' ("00/" is -1).
export function fieldText(value, width) {
  if (value < 0) return '0'.repeat(width - 1) + String.fromCharCode(48 + Math.max(-9, value));
  return String(value).padStart(width, '0').slice(-width);
}

// The line with text written at column, padded with spaces when the line is shorter.
export function writeColumns(line, column, text) {
  const head = body(line).padEnd(column, ' ');
  return head.slice(0, column) + text + head.slice(column + text.length) + ending(line);
}

// The smallest replacement that turns before into after: { start, end, text }, or null
// when they are the same.
export function differingRange(before, after) {
  if (before === after) return null;
  let start = 0;
  const shorter = Math.min(before.length, after.length);
  while (start < shorter && before[start] === after[start]) start += 1;
  let tail = 0;
  while (tail < shorter - start && before[before.length - 1 - tail] === after[after.length - 1 - tail]) tail += 1;
  return { start, end: before.length - tail, text: after.slice(start, after.length - tail) };
}

// Inserts lines before line index; at the end (index at or past the last line) they are
// added after the text, each with its line feed.
export function insertLines(text, index, newLines) {
  const lines = splitLines(text);
  const endsWithFeed = text.endsWith('\n');
  const last = endsWithFeed ? lines.length - 1 : lines.length;
  if (index >= last) return `${text}${text && !endsWithFeed ? '\n' : ''}${newLines.join('\n')}\n`;
  lines.splice(index, 0, ...newLines);
  return joinLines(lines);
}
