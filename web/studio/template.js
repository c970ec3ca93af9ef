// A first scene that shows: the settings, palette and duration a new scene starts from (a
// picture that stays on the screen at every angle of its gentle turn, as round as it is
// painted on the 4:3 screen, a blue-to-white palette, shown 200 frames), and the fixes the studio offers for the checker's findings about the whole
// scene that have a known answer (no skew, no colour for fresh dots, no duration).
import { fieldById, durationField, readSetting, writeSetting } from './settings.js';
import { readObjects } from './objects.js';
import { insertLines } from './script_text.js';
import { blockFromCells, emptyCells, kSide } from './picture.js';
import { readRamps } from './palette.js';

export const kTemplateDuration = 200;
// Six tenths across and five down: the 320 x 200 screen's pixels are 1.2 times as tall as wide.
const kTemplateSkew = { tsx: 6, tsy: 5 };
const kPaletteLines = ['p000 002  00 00 00 00 00 00', 'p003 128  00 00 10 10 30 63', 'p129 255  10 30 63 63 63 63'];
// Fresh dots white, where a scene's own ramps leave entry 255 unset.
const kFreshDotLine = 'p255 255  63 63 63 63 63 63';

// The lines before the first picture: one object on the screen at once.
export function templateSettings(title = 'my scene') {
  return [
    `# ${title}`,
    `tsx 0${kTemplateSkew.tsx}`,
    `tsy 0${kTemplateSkew.tsy}`,
    'iy 002',
    'ir 001',
    'm 1',
    'os 1',
    `ol 1  ${kTemplateDuration}`,
    ...kPaletteLines,
  ].join('\n') + '\n';
}

// A ring of dots, for "New scene".
export function ringCells(radius = 8) {
  const cells = emptyCells();
  const centre = (kSide - 1) / 2;
  for (let y = 0; y < kSide; y += 1) {
    for (let x = 0; x < kSide; x += 1) {
      if (Math.round(Math.hypot(x - centre, y - centre)) === radius) cells[y * kSide + x] = 1;
    }
  }
  return cells;
}

export function newSceneText() {
  return templateSettings('my scene: a ring turning in the smoke') + blockFromCells(1, ringCells());
}

// The duration a new picture gets: the last one the scene gives, else the template's.
export function durationForNew(text) {
  const given = readObjects(text).objects.map((o) => o.duration).filter((d) => d !== null && d > 0);
  return given.length ? given[given.length - 1] : kTemplateDuration;
}

// { label, apply(text) } for a finding (its message) the studio can mend, or null.
export function fixFor(message) {
  const skew = /^no (ts[xy]) line/.exec(message);
  if (skew) {
    const value = kTemplateSkew[skew[1]];
    return { label: `Write ${skew[1]} 0${value}`, apply: (text) => writeSetting(text, fieldById(skew[1]), value) };
  }
  if (/^no p line sets palette entry 255/.test(message)) {
    return {
      label: 'Write a palette',
      // Without ramps, the template's; otherwise one more ramp, for entry 255 alone.
      apply: (text) => insertLines(text, Infinity, readRamps(text).length === 0 ? kPaletteLines : [kFreshDotLine]),
    };
  }
  const duration = /^object ([1-9]) takes part in the show but has no duration/.exec(message);
  if (duration) {
    const field = durationField(Number(duration[1]));
    return {
      label: `Write ol ${duration[1]}`,
      apply: (text) => (readSetting(text, field).fromDefault ? writeSetting(text, field, durationForNew(text)) : text),
    };
  }
  return null;
}
