import assert from 'node:assert/strict';
import { test } from 'node:test';
import { fromEditor, kReturnMark, returnMarkFor, toEditor } from '../../line_ends.js';

// [what, scene]: every scene comes back from the editor byte for byte.
const kScenes = [
  ['a lone carriage return', '#\rir 009\n'],
  ['CR LF throughout', 'ir 001\r\niy 002\r\n'],
  ['the return symbol as a character', '# \u240d\nir 001\n'],
  ['the symbol and a lone carriage return', '# \u240d\r\nx\rir 001\n'],
  ['every return symbol and a carriage return', '# \u240d\u23ce\u21b5\u2b90\rir 001\n'],
  ['the first private-use character too', '# \u240d\u23ce\u21b5\u2b90\ue000\r\n'],
  ['nothing', ''],
];

test('a scene comes back from the editor as it was', () => {
  for (const [what, scene] of kScenes) {
    const shown = toEditor(scene);
    assert.ok(!shown.text.includes('\r'), `${what}: no carriage return in the editor`);
    assert.equal(fromEditor(shown.text, shown.lineEnd, shown.mark), scene, what);
  }
});

test('the mark is the return symbol unless the scene holds it', () => {
  assert.equal(returnMarkFor('#\rx\n'), kReturnMark);
  assert.equal(returnMarkFor('# \u240d\n'), '\u23ce');
  assert.equal(returnMarkFor('\u240d\u23ce\u21b5\u2b90\ue000'), '\ue001');
});
