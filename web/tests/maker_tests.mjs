// Browser tests of the studio as a maker uses it: the focus stays on the control that
// changed the scene (and on it after Ctrl+Z and Ctrl+Y), the screen stays in sight while
// painting, an empty editor painted into shows dots at once, every scene of one's own is
// kept, the studio speaks briefly, targets are large enough for fingers, the painter's
// keys, and scenes and images that once lost bytes or stopped the module. Each test takes
// the session of page_tests.mjs.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { AxePuppeteer } from '@axe-core/puppeteer';
import { check, checkEqual, nativeShow } from './support.mjs';

const kSide = 25;
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const editorText = (page) => page.evaluate(() => window.smokedotsPage.editorText());
// What has the focus: a control's name, a row's number, the grid.
const focusOf = (page) => page.evaluate(() => {
  const active = document.activeElement;
  if (!active || active === document.body) return 'body';
  if (active.tagName === 'TR') return `row ${active.querySelector('th').textContent}`;
  if (active.dataset.setting) return `${active.type} ${active.dataset.setting}`;
  return active.getAttribute('aria-label') ?? (active.id || active.textContent.trim() || active.className);
});

async function withCtrl(page, key, shift = false) {
  await page.keyboard.down('Control');
  if (shift) await page.keyboard.down('Shift');
  await page.keyboard.press(key);
  if (shift) await page.keyboard.up('Shift');
  await page.keyboard.up('Control');
}

async function typeInto(page, selector, value) {
  await page.focus(selector);
  await page.$eval(selector, (input) => input.select?.());
  await page.keyboard.type(String(value));
  await page.keyboard.press('Enter');
}

function inScratch(fn) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'smokedots-maker-'));
  return Promise.resolve(fn(folder)).finally(() => fs.rmSync(folder, { recursive: true, force: true }));
}

export function makerTests(s) {
  // Every kind of studio change, made with real keys and clicks: the focus is on the
  // control (or its rebuilt twin) afterwards, and after Ctrl+Z and Ctrl+Y pressed there.
  async function focusStaysOnTheControl() {
    const page = await s.openPage();
    await s.waitForPrompt(page);
    const changes = [
      // [what, do it, the focus afterwards (the start of its name)]
      ['a ramp\'s last entry', () => typeInto(page, 'input[aria-label^="Ramp 1: last"]', 5), 'Ramp 1: last'],
      ['a ramp\'s colour', async () => {
        await page.focus('input[aria-label^="Ramp 2: end colour"]');
        await page.$eval('input[aria-label^="Ramp 2: end colour"]', (input) => {
          input.value = '#ff0000';
          input.dispatchEvent(new Event('change', { bubbles: true }));
        });
      }, 'Ramp 2: end colour'],
      ['a ramp moved down', () => page.click('button[aria-label="Down: ramp 2 later"]'), 'Down: ramp 3 later'],
      ['a ramp removed', () => page.click('button[aria-label="Remove ramp 3"]'), 'Remove ramp 3'],
      ['a ramp added', () => page.click('xpath/.//button[text()="Add ramp"]'), 'Add ramp'],
      ['a duration', () => typeInto(page, 'input[aria-label^="Frames object 2 is shown"]', 77), 'Frames object 2 is shown'],
      ['an object moved down', () => page.click('button[aria-label="Move object 1 down"]'), 'Move object 2 down'],
      ['an object moved by Alt+Up', async () => {
        await page.focus('.object-table tbody tr:nth-child(3)');
        await page.keyboard.down('Alt');
        await page.keyboard.press('ArrowUp');
        await page.keyboard.up('Alt');
      }, 'row 2'],
      ['a setting', () => typeInto(page, 'input[type=number][data-setting="iy"]', 4), 'number iy'],
      ['the number of objects', () => typeInto(page, 'input[type=number][data-setting="os"]', 3), 'number os'],
      ['a slider', async () => {
        await page.focus('input[type=range][data-setting="hx"]');
        await page.keyboard.press('ArrowRight');
      }, 'range hx'],
      ['a painted cell', async () => {
        await page.focus('.picture-grid');
        await page.keyboard.press('Space');
      }, 'Picture, 25 by 25'],
      ['a picture cleared', () => page.click('button[title="Clear every dot"]'), 'Clear'],
    ];
    for (const [what, change, focus] of changes) {
      const before = await editorText(page);
      await change();
      const after = await editorText(page);
      check(after !== before, `${what}: the text changed`);
      const focused = async (when) => {
        const now = await focusOf(page);
        check(now.startsWith(focus), `${what}: the focus ${when} is on ${JSON.stringify(now)}, not ${JSON.stringify(focus)}`);
      };
      await focused('after the change');
      check(!/^5$/m.test(after), `${what}: no stray line typed into the editor`);
      await withCtrl(page, 'z');
      checkEqual(await editorText(page), before, `${what}: Ctrl+Z on the control undoes it`);
      await focused('after Ctrl+Z');
      await withCtrl(page, 'y');
      checkEqual(await editorText(page), after, `${what}: Ctrl+Y on the control does it again`);
      await focused('after Ctrl+Y');
    }
    // Keys typed after an undo on the grid stay the grid's: the text is not typed into.
    await page.focus('.picture-grid');
    await page.keyboard.press('Space');
    await withCtrl(page, 'z');
    const undone = await editorText(page);
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Space');
    const painted = await editorText(page);
    check(painted !== undone, 'Space after Ctrl+Z paints a cell');
    checkEqual(painted.length, undone.length, 'the picture rows keep their length (no space typed)');
    await s.closePage(page);
  }

  return [
    ['maker: the focus stays on every studio control after its change, Ctrl+Z and Ctrl+Y', focusStaysOnTheControl],
  ];
}
