import assert from 'node:assert/strict';
import { test } from 'node:test';
import { pastedText, slicesOf } from '../../long_paste.js';

// [what, text, slice length]: the slices cover the text in order, and each but the last
// ends before a line end that follows a character of its line (the browser would leave
// the caret before a line end closing a slice, where the next one would go in).
const kTexts = [
  ['short lines', 'ab\ncd\nef\ngh\n'.repeat(20), 10],
  ['blank lines where a slice would end', `${'x'.repeat(9)}\n\n\n\ny\n\nz\n`, 10],
  ['only line ends', '\n'.repeat(50), 10],
  ['one long line', 'x'.repeat(100), 10],
  ['no line end at the end', 'abc\ndef\nghi', 4],
  ['shorter than a slice', 'abc\n', 100],
  ['nothing', '', 10],
];

test('a long paste is cut into slices that each leave the caret after them', () => {
  for (const [what, text, length] of kTexts) {
    const slices = slicesOf(text, length);
    assert.equal(slices.map(([start, end]) => text.slice(start, end)).join(''), text, `${what}: the slices make the text`);
    slices.forEach(([start, end], i) => {
      assert.ok(end > start, `${what}: slice ${i} holds something`);
      if (i > 0) assert.equal(start, slices[i - 1][1], `${what}: slice ${i} follows the one before`);
      if (i < slices.length - 1) {
        assert.ok(end - start >= length, `${what}: slice ${i} is not cut short`);
        assert.ok(text[end] === '\n' && text[end - 1] !== '\n', `${what}: slice ${i} ends before a line's end`);
      }
    });
  }
});

test("a paste's line ends are the text area's", () => {
  assert.equal(pastedText('a\r\nb\rc\n\u240d\r\r\n'), 'a\nb\nc\n\u240d\n\n');
});
