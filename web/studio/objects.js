// The objects of the show: how many take part (os), each one's picture and duration (od,
// ol), and their order, which is the order of their numbers: moving an object renumbers
// the od and ol lines of the objects involved, leaving the lines where they stand.
import { pictureRows } from '../scene_layout.js';
import { durationField, fieldById, readSetting } from './settings.js';
import { countCells, cellsOfPicture, findPictures } from './picture.js';
import { joinLines, splitLines, writeColumns } from './script_text.js';

export const kObjectSlots = 9;

// [{ number, dots (null without a picture), duration, durationLine }] for the objects 1..N,
// N the larger of the object count and the highest number with a picture or duration.
export function readObjects(text) {
  const count = readSetting(text, fieldById('os'));
  const pictures = findPictures(text);
  const objects = [];
  for (let n = 1; n <= kObjectSlots; n += 1) {
    const picture = pictures.filter((p) => p.object === String(n)).pop();
    const duration = readSetting(text, durationField(n));
    objects.push({
      number: n,
      dots: picture ? countCells(cellsOfPicture(text, picture)) : null,
      duration: duration.fromDefault ? null : duration.value,
    });
  }
  let shown = count.fromDefault ? 0 : Math.min(kObjectSlots, Math.max(0, count.value));
  for (const o of objects) if (o.dots !== null || o.duration !== null) shown = Math.max(shown, o.number);
  return { count: count.fromDefault ? null : count.value, objects: objects.slice(0, shown) };
}

// The text with the objects in the new order: order lists the object numbers as they
// should follow each other (order[0] becomes object 1, ...). Numbers not listed keep theirs.
export function reorderObjects(text, order) {
  const newNumber = new Map(order.map((old, i) => [String(old), String(i + 1)]));
  const lines = splitLines(text);
  const rows = pictureRows(lines);
  lines.forEach((line, i) => {
    if (rows[i] !== null) return;
    if ((line.startsWith('od') || line.startsWith('ol')) && newNumber.has(line[3])) {
      lines[i] = writeColumns(line, 3, newNumber.get(line[3]));
    }
  });
  return joinLines(lines);
}

// The order with the object at position index moved by direction (-1 up, 1 down).
export function movedOrder(length, index, direction) {
  const order = Array.from({ length }, (_, i) => i + 1);
  const other = index + direction;
  if (other < 0 || other >= length) return order;
  [order[index], order[other]] = [order[other], order[index]];
  return order;
}

// The order with the object at position from put at position to.
export function draggedOrder(length, from, to) {
  const order = Array.from({ length }, (_, i) => i + 1);
  const [moved] = order.splice(from, 1);
  order.splice(to, 0, moved);
  return order;
}
