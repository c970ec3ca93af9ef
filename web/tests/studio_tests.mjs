// Browser tests of the scene studio beside the editor: painting writes the block that
// --picture writes and the edited scene runs to the native program's pixels; setting
// controls write at their columns and follow the text; every kind of control change is
// one undo step; the grid works by keyboard; imported drawings are converted as --picture
// converts them; a change to a running show goes on from its frame; a scene made from an
// empty editor with the controls alone is checker-quiet and runs to the native pixels;
// axe-core finds nothing.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { AxePuppeteer } from '@axe-core/puppeteer';
import { check, checkEqual, nativeShow } from './support.mjs';

const kSide = 25;

function inScratch(fn) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'smokedots-studio-'));
  return Promise.resolve(fn(folder)).finally(() => fs.rmSync(folder, { recursive: true, force: true }));
}

// The od block of object in the text: its od line and the 25 rows, each with its line feed.
function blockIn(text, object) {
  const lines = text.split('\n');
  const at = lines.indexOf(`od ${object}`);
  return at < 0 ? null : `${lines.slice(at, at + 1 + kSide).join('\n')}\n`;
}

// A text drawing of the cells ([x, y], the top row first).
function drawingOf(points) {
  const rows = Array.from({ length: kSide }, () => Array(kSide).fill(' '));
  for (const [x, y] of points) rows[y][x] = '#';
  return `${rows.map((row) => row.join('')).join('\n')}\n`;
}

export function studioTests({ openPage, closePage, native, waitFor, waitForPrompt }) {
  const editorText = (page) => page.evaluate(() => window.smokedotsPage.editorText());
  const cellCentre = async (page, x, y) => {
    const box = await (await page.$('.picture-grid')).boundingBox();
    return [box.x + ((x + 0.5) * box.width) / kSide, box.y + ((y + 0.5) * box.height) / kSide];
  };
  const clickCell = async (page, x, y) => page.mouse.click(...(await cellCentre(page, x, y)));
  const undo = async (page) => {
    await page.focus('#source');
    await page.keyboard.down('Control');
    await page.keyboard.press('z');
    await page.keyboard.up('Control');
  };
  const setNumber = async (page, selector, value) => {
    await page.click(selector, { clickCount: 3 });
    await page.keyboard.type(String(value));
    await page.keyboard.press('Tab');
  };
  const nativePicture = (object, file) =>
    execFileSync(native, [`--picture=${object}`, file], { stdio: ['ignore', 'pipe', 'pipe'] }).toString('latin1');

  async function paintingWritesThePictureBlock() {
    const page = await openPage();
    await waitForPrompt(page);
    await page.select('.studio-part select', '1');
    await page.click('button[title="Clear every dot"]');
    await page.$eval('.picture-grid', (grid) => grid.scrollIntoView({ block: 'center' }));
    // Corners keep the drawing 25 x 25 for --picture; a click each, a drag and a Shift+drag.
    const points = [[0, 0], [24, 0], [0, 24], [24, 24]];
    for (const [x, y] of points) await clickCell(page, x, y);
    await page.mouse.move(...(await cellCentre(page, 3, 5)));
    await page.mouse.down();
    for (let x = 4; x <= 9; x += 1) await page.mouse.move(...(await cellCentre(page, x, 5)));
    await page.mouse.up();
    for (let x = 3; x <= 9; x += 1) points.push([x, 5]);
    await page.keyboard.down('Shift');
    await page.mouse.move(...(await cellCentre(page, 12, 2)));
    await page.mouse.down();
    await page.mouse.move(...(await cellCentre(page, 16, 20)), { steps: 4 });
    await page.mouse.move(...(await cellCentre(page, 20, 20)), { steps: 4 });
    await page.mouse.up();
    await page.keyboard.up('Shift');
    // The line from 12,2 to 20,20, as Bresenham draws it.
    for (let y = 2, x = 12, e = 8 - 18; ; ) {
      points.push([x, y]);
      if (x === 20 && y === 20) break;
      const twice = 2 * e;
      if (twice >= -18) { e -= 18; x += 1; }
      if (twice <= 8) { e += 8; y += 1; }
    }
    const text = await editorText(page);
    await inScratch((folder) => {
      const file = path.join(folder, 'drawing.txt');
      fs.writeFileSync(file, drawingOf(points));
      checkEqual(blockIn(text, 1), nativePicture(1, file), 'the od 1 block');
      const scene = path.join(folder, 'edited.scene');
      fs.writeFileSync(scene, text);
      const expected = nativeShow(native, scene, 40);
      return (async () => {
        await page.evaluate((t) => window.smokedotsPage.run(t, { fps: 0, frames: 40 }), text);
        await waitForPrompt(page);
        await page.focus('#show');
        await page.keyboard.press('Space');
        await waitFor(page, () => window.smokedotsPage.state().ended);
        const indices = Buffer.from(await page.evaluate(() => window.smokedotsPage.frameIndices()), 'base64');
        check(indices.equals(expected.indices), 'frame 40 of the painted scene differs from the native screenshot');
      })();
    });
    await closePage(page);
  }

  async function settingsWriteAtTheirColumns() {
    const page = await openPage();
    await waitForPrompt(page);
    // [setting, value typed, the line it makes]: galaxy has "hy 088", "w 001 000", "z 48 ...".
    for (const [id, value, line] of [['hy', 7, 'hy 007'], ['wx', 25, 'w 025 000'], ['wy', 1, 'w 025 001'],
      ['z', 5, 'z 05 frames per morph'], ['tsx', 4, 'tsx 04'], ['ip', 3, 'ip 003']]) {
      await setNumber(page, `input[type=number][data-setting="${id}"]`, value);
      check((await editorText(page)).split('\n').includes(line), `${id}: ${line}`);
    }
    // The slider by keyboard: one step up.
    await page.focus('input[type=range][data-setting="hx"]');
    await page.keyboard.press('ArrowRight');
    check((await editorText(page)).split('\n').includes('hx 161'), 'the slider writes hx 161');
    // Editing the text moves the controls.
    await page.evaluate(() => {
      const source = document.getElementById('source');
      source.focus();
      source.setSelectionRange(0, 0);
      document.execCommand('insertText', false, 'hx 042\nsr 200\n');
    });
    const values = await page.evaluate(() => ['hx', 'sr'].map((id) => [
      document.querySelector(`input[type=number][data-setting="${id}"]`).value,
      document.querySelector(`input[type=range][data-setting="${id}"]`).value]));
    // Galaxy's own hx 160 comes later and wins; sr 200 is the only sr line above galaxy's.
    checkEqual(JSON.stringify(values), JSON.stringify([['161', '161'], ['24', '24']]), 'last line wins');
    await page.evaluate(() => {
      const source = document.getElementById('source');
      source.focus();
      source.setSelectionRange(source.value.length, source.value.length);
      document.execCommand('insertText', false, 'hx 042\nsr 200\n');
    });
    const moved = await page.evaluate(() => ['hx', 'sr'].map((id) =>
      document.querySelector(`input[type=range][data-setting="${id}"]`).value));
    checkEqual(moved.join(), '42,200', 'the controls follow the text');
    await closePage(page);
  }

  async function undoRestoresEveryChange() {
    const page = await openPage();
    await waitForPrompt(page);
    const changes = [
      ['a painted cell', async () => { await page.focus('.picture-grid'); await page.keyboard.press('Space'); }],
      ['a picture cleared', () => page.click('button[title="Clear every dot"]')],
      ['a setting', () => setNumber(page, 'input[type=number][data-setting="iy"]', 9)],
      ['an end colour', () => page.evaluate(() => {
        const input = document.querySelector('.ramp-table input[type=color]');
        input.value = '#ff0000';
        input.dispatchEvent(new Event('change', { bubbles: true }));
      })],
      ['a ramp moved', () => page.click('.ramp-table button[aria-label^="Down"]')],
      ['a ramp added', () => page.click('xpath/.//button[text()="Add ramp"]')],
      ['a ramp removed', () => page.click('.ramp-table button[aria-label^="Remove"]')],
      ['an object moved', () => page.click('.object-table button[aria-label$="down"]:not([disabled])')],
      ['a duration', () => setNumber(page, '.object-table input[type=number]', 33)],
    ];
    for (const [what, change] of changes) {
      const before = await editorText(page);
      await change();
      const after = await editorText(page);
      check(after !== before, `${what}: the text changed`);
      await undo(page);
      checkEqual(await editorText(page), before, `${what}: undone`);
    }
    await closePage(page);
  }

  async function gridByKeyboard() {
    const page = await openPage();
    await waitForPrompt(page);
    const cells = await page.$$eval('[role=grid] [role=row]', (rows) => rows.map((row) =>
      row.querySelectorAll('[role=gridcell]').length));
    checkEqual(cells.join(), Array(kSide).fill(kSide).join(), '25 rows of 25 cells');
    await page.select('.studio-part select', '1');
    await page.click('button[title="Clear every dot"]');
    await page.focus('.picture-grid');
    await page.keyboard.press('Home');
    await page.keyboard.down('Control');
    await page.keyboard.press('Home');
    await page.keyboard.up('Control');
    for (const key of ['ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowDown', 'ArrowDown', ' ', 'ArrowDown', 'Enter']) {
      await page.keyboard.press(key);
    }
    const focused = await page.evaluate(() => document.getElementById(
      document.activeElement.getAttribute('aria-activedescendant')).getAttribute('aria-label'));
    checkEqual(focused, 'row 4, column 4, dot', 'the focused cell says where it is and that it holds a dot');
    const block = blockIn(await editorText(page), 1).split('\n');
    // Screen column 3 is block row 3; screen rows 2 and 3 are its characters 3 and 4.
    checkEqual(block[1 + 3], `|  ..${' '.repeat(21)}|`, 'block row 3');
    checkEqual(block.filter((row) => row.includes('.')).length, 1, 'one row with dots');
    await closePage(page);
  }

  async function caretRampsAndRowsByHand() {
    const page = await openPage();
    await waitForPrompt(page);
    // The caret in object 3's picture shows object 3 in the painter.
    const line = (await editorText(page)).split('\n').indexOf('od 3') + 4;
    await page.evaluate((n) => {
      const source = document.getElementById('source');
      const offset = source.value.split('\n').slice(0, n).join('\n').length + 1;
      source.focus();
      source.setSelectionRange(offset, offset);
      source.dispatchEvent(new MouseEvent('click', { bubbles: true }));
    }, line);
    checkEqual(await page.$eval('.studio-part select', (select) => select.value), '3', 'the painter shows object 3');
    // Ramp 3 (entries 71..150) dragged 10 entries to the right on the strip.
    await page.$eval('.ramp-track', (track) => track.scrollIntoView({ block: 'center' }));
    const track = await (await page.$('.ramp-track')).boundingBox();
    const segment = await (await page.$('.ramp-segment[data-index="2"]')).boundingBox();
    const y = segment.y + segment.height / 2;
    const x = segment.x + segment.width / 2;
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x + (5 * track.width) / 256, y);
    await page.mouse.move(x + (10 * track.width) / 256, y);
    await page.mouse.up();
    check((await editorText(page)).split('\n').includes('p081 160  00 30 00 00 30 50'), 'ramp 3 is now 81..160');
    // Alt+ArrowDown on object 1's row makes it object 2.
    await page.focus('.object-table tbody tr');
    await page.keyboard.down('Alt');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.up('Alt');
    const durations = await page.$$eval('.object-table tbody input', (inputs) => inputs.map((input) => input.value));
    checkEqual(durations.join(), '220,220,160,120', 'galaxy\'s first two objects last the same');
    const dots = await page.$$eval('.object-table tbody tr td:nth-of-type(1)', (cells) => cells.map((cell) => cell.textContent));
    checkEqual(dots.join(), '167,156,120,37', 'objects 1 and 2 changed places');
    await closePage(page);
  }

  async function aSceneFromNothingByTheControls() {
    const page = await openPage();
    await waitForPrompt(page);
    await page.evaluate(() => window.smokedotsPage.run(''));
    await waitForPrompt(page);
    checkEqual(await page.$eval('.studio-part select', (select) => select.value), 'new', 'a new picture');
    // A small cross painted by keyboard, then the motion, the duration and a palette.
    await page.focus('.picture-grid');
    for (const key of [...Array(10).fill('ArrowRight'), ...Array(12).fill('ArrowDown')]) await page.keyboard.press(key);
    for (const key of [' ', 'ArrowRight', ' ', 'ArrowRight', ' ', 'ArrowLeft', 'ArrowUp', ' ', 'ArrowDown', 'ArrowDown', ' ']) {
      await page.keyboard.press(key);
    }
    for (const [id, value] of [['tsx', 8], ['tsy', 8], ['iy', 3], ['ir', 1]]) {
      await setNumber(page, `input[type=number][data-setting="${id}"]`, value);
    }
    await setNumber(page, '.object-table input[type=number]', 150);
    await page.click('xpath/.//button[text()="Add ramp"]');
    const text = await editorText(page);
    check(/^od 1$/m.test(text) && /^m 1$/m.test(text) && /^os 1$/m.test(text) && /^ol 1  150$/m.test(text), text);
    // The checker has nothing to say once it has looked at the final text.
    await new Promise((resolve) => { setTimeout(resolve, 1500); });
    const findings = await page.evaluate(() => window.smokedotsPage.diagnostics());
    checkEqual(JSON.stringify(findings), '[]', 'the checker\'s findings');
    await inScratch((folder) => {
      const scene = path.join(folder, 'made.scene');
      fs.writeFileSync(scene, text);
      const expected = nativeShow(native, scene, 60);
      check(expected.indices.some((v) => v !== 0), 'the native frame shows dots');
      return (async () => {
        await page.evaluate((t) => window.smokedotsPage.run(t, { fps: 0, frames: 60 }), text);
        await waitForPrompt(page);
        await page.focus('#show');
        await page.keyboard.press('Space');
        await waitFor(page, () => window.smokedotsPage.state().ended);
        const indices = Buffer.from(await page.evaluate(() => window.smokedotsPage.frameIndices()), 'base64');
        check(indices.equals(expected.indices), 'frame 60 of the made scene differs from the native screenshot');
      })();
    });
    await closePage(page);
  }

  async function importedDrawingsAsPictureMakesThem() {
    const page = await openPage();
    await waitForPrompt(page);
    await inScratch(async (folder) => {
      const text = path.join(folder, 'star.txt');
      fs.writeFileSync(text, '  *  \n *** \n*****\n * * \n');
      const png = path.join(folder, 'ring.png');
      execFileSync('/usr/bin/python3', ['-c',
        'import sys\nfrom PIL import Image, ImageDraw\nimage = Image.new("RGB", (90, 60), "white")\n' +
        'ImageDraw.Draw(image).ellipse((5, 5, 85, 55), outline=(20, 40, 200), width=7)\nimage.save(sys.argv[1])', png]);
      for (const file of [text, png]) {
        await page.select('.studio-part select', '2');
        const input = await page.$('.studio-part input[type=file]');
        await input.uploadFile(file);
        await waitFor(page, (name) => document.querySelector('.studio-part [role=status].studio-note')?.textContent.startsWith(name),
          path.basename(file));
        checkEqual(blockIn(await editorText(page), 2), nativePicture(2, file), `${path.basename(file)}: the od 2 block`);
      }
    });
    await closePage(page);
  }

  async function changesGoOnFromTheFrameReached() {
    const page = await openPage();
    await waitForPrompt(page);
    await page.focus('#show');
    await page.keyboard.press('Space');
    await waitFor(page, () => window.smokedotsPage.state().frame >= 30);
    await page.evaluate(() => window.smokedotsPage.player.setPaused(true));
    // A frame under way when the pause came is still shown; then the show holds.
    await new Promise((resolve) => { setTimeout(resolve, 300); });
    const before = await page.evaluate(() => window.smokedotsPage.state());
    // A value changed while paused: the same frame again, as the changed scene shows it.
    await setNumber(page, 'input[type=number][data-setting="iy"]', 5);
    await waitFor(page, (id) => {
      const run = window.smokedotsPage.state();
      return run.id !== id && run.frame > 0;
    }, before.id);
    const after = await page.evaluate(() => window.smokedotsPage.state());
    checkEqual(after.frame, before.frame, 'the frame on the screen');
    checkEqual(after.paused, true, 'still paused');
    const text = await page.evaluate(() => window.smokedotsPage.editorScene());
    await inScratch((folder) => {
      const scene = path.join(folder, 'changed.scene');
      fs.writeFileSync(scene, text);
      return page.evaluate(() => window.smokedotsPage.frameIndices()).then((indices) => {
        check(Buffer.from(indices, 'base64').equals(nativeShow(native, scene, before.frame).indices),
          `frame ${before.frame} of the changed scene differs from the native screenshot`);
      });
    });
    // Playing again; a change of structure (a new line) starts from the first frame.
    await page.evaluate(() => window.smokedotsPage.player.setPaused(false));
    await setNumber(page, 'input[type=number][data-setting="ir"]', 1);
    await waitFor(page, (id) => window.smokedotsPage.state().id !== id && window.smokedotsPage.state().frame > 0, after.id);
    const restarted = await page.evaluate(() => window.smokedotsPage.state().frame);
    check(restarted < before.frame, `a new line starts the show again (at frame ${restarted})`);
    await closePage(page);
  }

  async function overlayShowsDotsLeavingTheScreen() {
    const page = await openPage();
    await waitForPrompt(page);
    await setNumber(page, 'input[type=number][data-setting="hx"]', 20);
    await page.click('xpath/.//label[contains(., "Show where dots leave the screen")]');
    // The overlay follows the text: a reach computed before the setting's change reached
    // the studio is drawn again after it, so the test waits for the clipped line a while.
    const clipped = (line) => /dots leave the screen at \d+ of \d+ angles/.test(line);
    await waitFor(page, () => document.querySelectorAll('.reach-summary li').length > 0);
    await page.waitForFunction(() => [...document.querySelectorAll('.reach-summary li')]
      .some((item) => /dots leave the screen at \d+ of \d+ angles/.test(item.textContent)), { timeout: 5000 })
      .catch(() => {});
    const lines = await page.$$eval('.reach-summary li', (items) => items.map((item) => item.textContent));
    check(lines.some(clipped), lines.join('; '));
    const red = await page.$eval('.reach-overlay', (canvas) => {
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let spots = 0;
      for (let i = 0; i < data.length; i += 4) if (data[i] > 200 && data[i + 1] < 100) spots += 1;
      return spots;
    });
    check(red > 0, 'the overlay marks spots');
    await closePage(page);
  }

  async function axeFindsNothingOnTheStudio() {
    const page = await openPage();
    await waitForPrompt(page);
    await page.click('xpath/.//label[contains(., "Show where dots leave the screen")]');
    const results = await new AxePuppeteer(page).include('#studio').analyze();
    check(results.violations.length === 0, results.violations.map((v) =>
      `${v.id}: ${v.help} (${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')})`).join('; '));
    await closePage(page);
  }

  return [
    ['studio: painted cells write the --picture block and run to the native pixels', paintingWritesThePictureBlock],
    ['studio: setting controls write at their columns and follow the text', settingsWriteAtTheirColumns],
    ['studio: undo restores the text after every kind of control change', undoRestoresEveryChange],
    ['studio: the picture grid by keyboard', gridByKeyboard],
    ['studio: the painter follows the caret, ramps drag on the strip, rows move by keyboard', caretRampsAndRowsByHand],
    ['studio: a scene made from nothing with the controls alone is checker-quiet and runs to the native pixels', aSceneFromNothingByTheControls],
    ['studio: imported drawings become the blocks --picture makes', importedDrawingsAsPictureMakesThem],
    ['studio: a change goes on from the frame the show reached', changesGoOnFromTheFrameReached],
    ['studio: the overlay shows where dots leave the screen', overlayShowsDotsLeavingTheScreen],
    ['studio: axe-core finds nothing', axeFindsNothingOnTheStudio],
  ];
}
