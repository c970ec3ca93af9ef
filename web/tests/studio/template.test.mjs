import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { fixFor, newSceneText, templateSettings } from '../../studio/template.js';
import { inScratch, native } from './native.mjs';

// The checker's findings on text, one per line of its standard error.
function findings(text) {
  return inScratch((folder) => {
    const file = path.join(folder, 'made.scene');
    fs.writeFileSync(file, text);
    try {
      execFileSync(native, ['--check', file], { stdio: ['ignore', 'pipe', 'pipe'] });
      return [];
    } catch (error) {
      return error.stderr.toString().split('\n').map((line) => /warning: (.*) \[-W/.exec(line)?.[1]).filter(Boolean);
    }
  });
}

const dots = `od 1\n${'|     ...                 |\n'.repeat(12)}${'|                         |\n'.repeat(13)}`;

test('a new scene and a painted empty editor are checker-quiet', { skip: !native && 'no native program' }, () => {
  assert.deepEqual(findings(newSceneText()), []);
  assert.deepEqual(findings(templateSettings() + dots), []);
});

test('each whole-scene finding with a fix is mended by it, and nothing more is found', { skip: !native && 'no native program' }, () => {
  // [scene, the findings it has]: dots alone; a scene with ramps but none for entry 255.
  for (const scene of [`m 1\nos 1\n${dots}`, `m 1\nos 1\ntsx 05\n${dots}p000 100  00 00 00 00 00 00\n`]) {
    let text = scene;
    const found = findings(text);
    assert.ok(found.length >= 2, found.join('; '));
    for (const message of found) {
      const fix = fixFor(message);
      assert.ok(fix, `a fix for: ${message}`);
      text = fix.apply(text);
    }
    assert.deepEqual(findings(text), [], text);
  }
  assert.equal(fixFor('the picture of object 1 has no dots: nothing is drawn while it is shown'), null);
});
