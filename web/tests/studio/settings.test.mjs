import assert from 'node:assert/strict';
import { test } from 'node:test';
import { durationField, fieldById, kSettingFields, readSetting, writeSetting } from '../../studio/settings.js';

const kScene = ['# a scene', 'tsx 09', 'tsy 08', 'hx 160', 'hy 088', 'sr 024', 'iy 002', 'w 001 000',
  'z 48 frames per morph', 'm 1', 'os 2', 'ol 1  220', 'ol 2  100', 'od 1', ...Array(25).fill('|                         |'),
  'p000 255  00 63 00 63 00 63', ''].join('\n');

// [setting, value, the line as written]: each write lands at its columns, zero-padded.
const kWrites = [
  ['ir', 7, 'ir 007'], ['iy', 255, 'iy 255'], ['ip', 0, 'ip 000'],
  ['sr', 3, 'sr 003'], ['sy', 128, 'sy 128'], ['sp', 99, 'sp 099'],
  ['hx', 5, 'hx 005'], ['hy', 199, 'hy 199'], ['tsx', 3, 'tsx 03'], ['tsy', 12, 'tsy 12'],
  ['wx', 12, 'w 012 000'], ['wy', 1, 'w 001 001'],
  ['z', 5, 'z 05 frames per morph'], ['m', 2, 'm 2'], ['os', 9, 'os 9'],
  ['ol1', 7, 'ol 1  007'], ['ol2', 999, 'ol 2  999'],
];

test('each setting is written at its columns, zero-padded, in the line that sets it', () => {
  for (const [id, value, line] of kWrites) {
    const setting = fieldById(id);
    const written = writeSetting(kScene, setting, value);
    const before = kScene.split('\n');
    const after = written.split('\n');
    const changed = after.map((l, i) => (l !== before[i] ? i : -1)).filter((i) => i >= 0);
    if (before.length === after.length) {
      assert.ok(changed.length <= 1, `${id}: one line changes`);
      if (changed.length) assert.equal(after[changed[0]], line, id);
    } else {
      // A setting the scene does not have comes as a new line before the first picture.
      assert.equal(after.length, before.length + 1, id);
      assert.equal(after[after.indexOf('od 1') - 1], line, id);
    }
    assert.equal(readSetting(written, setting).value, value, `${id} reads back`);
  }
});

test('values outside a field\'s range are written at its nearest end', () => {
  // A negative wind would need characters below '0' (the checker warns): it is written as 0.
  for (const [id, value, expected] of [['ir', 300, 255], ['hx', -5, 0], ['wy', 5, 1], ['z', 0, 1], ['os', 12, 9],
    ['wx', -1, 0], ['wy', -1, 0]]) {
    assert.equal(readSetting(writeSetting(kScene, fieldById(id), value), fieldById(id)).value, expected, id);
  }
});

test('editing the text moves the control: the last line of its kind is what the show uses', () => {
  const edited = kScene.replace('hx 160', 'hx 100\nhx 042').replace('w 001 000', 'w 00/ 001');
  assert.deepEqual(
    ['hx', 'wx', 'wy', 'tsx', 'ir'].map((id) => readSetting(edited, fieldById(id)).value), [42, -1, 1, 9, 0]);
  // Without a line, the control shows the show's default.
  assert.deepEqual(['hx', 'hy', 'tsx', 'z'].map((id) => readSetting('', fieldById(id))), [160, 100, 1, 32]
    .map((value) => ({ value, line: -1, fromDefault: true })));
  // Picture rows are not commands, whatever their first letter.
  const rowLike = kScene.replace('od 1\n|', 'od 1\nhx 001   ');
  assert.equal(readSetting(rowLike, fieldById('hx')).value, 160);
});

test('every field has a range its width can hold', () => {
  for (const setting of [...kSettingFields, durationField(1)]) {
    assert.ok(setting.max < 10 ** setting.width && setting.min >= -9 && setting.min <= setting.max, setting.id);
    assert.ok(setting.match(setting.template), `${setting.id}: its template is its own line`);
  }
});
