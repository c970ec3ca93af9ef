import assert from 'node:assert/strict';
import { test } from 'node:test';
import { draggedOrder, movedOrder, readObjects, reorderObjects } from '../../studio/objects.js';

const rows = Array(25).fill('|                         |');
const kScene = ['m 1', 'os 3', 'ol 1  100', 'ol 2  200', 'ol 3  300',
  'od 1', '|.                        |', ...rows.slice(1), 'od 2', ...rows, 'od 3', ...rows, ''].join('\n');

test('objects are listed with their dots and durations', () => {
  assert.deepEqual(readObjects(kScene).objects.map((o) => [o.number, o.dots, o.duration]), [[1, 1, 100], [2, 0, 200], [3, 0, 300]]);
});

test('reordering renumbers the od and ol lines and nothing else', () => {
  for (const [order, durations] of [
    [movedOrder(3, 0, 1), [200, 100, 300]], [movedOrder(3, 2, -1), [100, 300, 200]],
    [draggedOrder(3, 2, 0), [300, 100, 200]], [movedOrder(3, 0, -1), [100, 200, 300]],
  ]) {
    const moved = reorderObjects(kScene, order);
    const objects = readObjects(moved).objects;
    assert.deepEqual(objects.map((o) => o.duration), durations, order.join());
    // The object with the dot went where object 1 went.
    assert.equal(objects[order.indexOf(1)].dots, 1, order.join());
    assert.equal(moved.length, kScene.length);
    assert.equal(reorderObjects(moved, order.map((_, i) => order.indexOf(i + 1) + 1)), kScene, 'and back');
  }
});
