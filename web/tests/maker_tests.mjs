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
import { check, checkEqual, nativeShow, pngRgb } from './support.mjs';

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

// A PNG of width x height black pixels, one bit each: small, however many pixels.
function hugePng(width, height) {
  const table = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const byte of bytes) c = table[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const sum = Buffer.alloc(4);
    sum.writeUInt32BE(crc(body));
    return Buffer.concat([length, body, sum]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 1;  // one bit a pixel, grey
  const rows = zlib.deflateSync(Buffer.alloc(height * (1 + Math.ceil(width / 8))), { level: 9 });
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
    chunk('IDAT', rows), chunk('IEND', Buffer.alloc(0))]);
}

export function makerTests(s) {
  // Every kind of studio change, made with real keys and clicks: the focus is on the
  // control (or its rebuilt twin) afterwards, and after Ctrl+Z and Ctrl+Y pressed there.
  async function focusStaysOnTheControl() {
    const page = await s.openPage();
    await s.waitForPrompt(page);
    const changes = [
      // [what, do it, the focus afterwards (the start of its name)]
      // "80, Enter, Backspace, 5, Enter": both go to the field, which ends at 85.
      ['a ramp\'s last entry', () => typeInto(page, 'input[aria-label^="Ramp 1: last"]', 80), 'Ramp 1: last'],
      ['the same entry typed on', async () => {
        await page.keyboard.press('Backspace');
        await page.keyboard.type('5');
        await page.keyboard.press('Enter');
        checkEqual(await page.$eval('input[aria-label^="Ramp 1: last"]', (input) => input.value), '85', 'the last entry');
      }, 'Ramp 1: last'],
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
      ['an object moved by Alt+Down from its duration', async () => {
        await page.focus('input[aria-label^="Frames object 1 is shown"]');
        await page.keyboard.down('Alt');
        await page.keyboard.press('ArrowDown');
        await page.keyboard.up('Alt');
      }, 'Frames object 2 is shown'],
      ['the moved object\'s duration typed', async () => {
        await page.$eval('input[aria-label^="Frames object 2 is shown"]', (input) => input.select());
        await page.keyboard.type('321');
        await page.keyboard.press('Enter');
        check((await editorText(page)).split('\n').includes('ol 2  321'), 'the duration goes to the object the field shows');
      }, 'Frames object 2 is shown'],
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
      const runBefore = (await s.state(page)).id;
      await withCtrl(page, 'z');
      checkEqual(await editorText(page), before, `${what}: Ctrl+Z on the control undoes it`);
      checkEqual((await s.state(page)).id !== runBefore, true, `${what}: the undone scene runs`);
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

  // A scene holding the character ␍ as well as carriage returns of its own: Run, Share and
  // Save take it byte for byte, and the show reads it as the native program does.
  async function theReturnSymbolSurvives() {
    const kPrompt = 'Press any key to begin.\n\n';
    const scene = `# a \u240d is a character of this line\n#\rir 009\n# \u240d\u23ce\r\n${fs.readFileSync(s.fromProject('examples/heartbeat.scene'), 'utf8')}`;
    const expected = await inScratch((folder) => {
      const file = path.join(folder, 'marks.scene');
      fs.writeFileSync(file, scene);
      const { stdout } = nativeShow(s.native, file, 1);
      return stdout.slice(0, stdout.indexOf(kPrompt) + kPrompt.length);
    });
    const page = await s.openPage();
    await page.evaluate((text) => window.smokedotsPage.run(text), scene);
    await s.waitForPrompt(page);
    checkEqual((await s.state(page)).stdout, expected, 'the run\'s output');
    const shown = await editorText(page);
    checkEqual(shown.split('\u240d').length, scene.split('\u240d').length, 'the editor shows the scene\'s own ␍ as it is');
    // Save: the file's bytes.
    await page.evaluate(() => {
      const original = URL.createObjectURL;
      URL.createObjectURL = (blob) => { window.savedBlob = blob; return original(blob); };
    });
    await page.click('#save-file');
    checkEqual(await page.evaluate(() => window.savedBlob.text()), scene, 'the saved file');
    await page.click('#run');
    await s.waitForPrompt(page);
    checkEqual((await s.state(page)).stdout, expected, 'Run');
    const link = await page.evaluate(() => window.smokedotsPage.share());
    await s.closePage(page);
    const opened = await s.openPage(link);
    await s.waitForPrompt(opened);
    checkEqual(await opened.evaluate(() => window.smokedotsPage.editorScene()), scene, 'the shared scene');
    await s.closePage(opened);
  }

  // A small PNG of 20,000 x 20,000 pixels is refused at once with --picture's words.
  async function aHugeImageIsRefused() {
    await inScratch(async (folder) => {
      const file = path.join(folder, 'huge.png');
      fs.writeFileSync(file, hugePng(20000, 20000));
      let nativeError = '';
      try {
        execFileSync(s.native, ['--picture=1', file], { stdio: ['ignore', 'pipe', 'pipe'] });
      } catch (error) {
        nativeError = error.stderr.toString();
      }
      const reason = /: (the image is .*)\n$/.exec(nativeError)?.[1];
      check(reason, `--picture's message: ${nativeError}`);
      const page = await s.openPage();
      await s.waitForPrompt(page);
      const before = await editorText(page);
      const input = await page.$('.studio-part input[type=file]');
      await input.uploadFile(file);
      await s.waitFor(page, () => document.querySelector('.studio-part [role=status].studio-note')?.textContent.startsWith('huge.png'));
      checkEqual(await page.$eval('.studio-part [role=status].studio-note', (note) => note.textContent),
        `huge.png: ${reason}`, 'the message');
      checkEqual(await editorText(page), before, 'the scene is unchanged');
      // The module still works: a drawing imported after it.
      const star = path.join(folder, 'star.txt');
      fs.writeFileSync(star, ' * \n***\n');
      await input.uploadFile(star);
      await s.waitFor(page, () => document.querySelector('.studio-part [role=status].studio-note')?.textContent.startsWith('star.txt'));
      check((await editorText(page)) !== before, 'a drawing imported after it');
      await s.closePage(page);
    });
  }

  const cellCentre = async (page, x, y) => {
    const box = await (await page.$('.picture-grid')).boundingBox();
    return [box.x + ((x + 0.5) * box.width) / kSide, box.y + ((y + 0.5) * box.height) / kSide];
  };
  // Pixels of the screen that are not black (the colours, not the palette indices).
  const litPixels = async (page) => {
    const rgb = pngRgb(Buffer.from(await page.evaluate(() => window.smokedotsPage.framePng()), 'base64'));
    let lit = 0;
    for (let i = 0; i < rgb.length; i += 3) if (rgb[i] || rgb[i + 1] || rgb[i + 2]) lit += 1;
    return lit;
  };

  // An empty editor painted into shows dots at once; a new picture gets a duration; the
  // grid marks where dots leave the screen; the findings with a known fix are mended by
  // their buttons; New scene starts from a scene the checker has nothing to say about.
  async function aFirstSceneShows() {
    const page = await s.openPage();
    await s.waitForPrompt(page);
    await page.evaluate(() => window.smokedotsPage.run(''));
    await s.waitForPrompt(page);
    await page.focus('#show');
    await page.keyboard.press('Enter');
    await s.waitFor(page, () => window.smokedotsPage.state().graphics);
    await page.$eval('.picture-grid', (grid) => grid.scrollIntoView({ block: 'center' }));
    for (let i = 0; i < 12; i += 1) await page.mouse.click(...(await cellCentre(page, 6 + i, 12)));
    const painted = Date.now();
    let lit = 0;
    while (lit === 0 && Date.now() - painted < 3000) {
      await pause(100);
      lit = await litPixels(page);
    }
    check(lit > 0, `no lit pixel ${Date.now() - painted} ms after twelve cells were painted (${JSON.stringify(
      await page.evaluate(() => { const { show, frame, id, errors } = window.smokedotsPage.state(); return { show, frame, id, errors }; }))})`);
    // A second picture is shown as long as the first.
    await page.select('.studio-part select', 'new');
    await page.mouse.click(...(await cellCentre(page, 12, 12)));
    check(/^ol 2  200$/m.test(await editorText(page)), 'the new picture\'s duration');
    // At full size and more, the grid's outer cells leave the screen.
    const outside = () => page.$$eval('.picture-grid .outside', (cells) => cells.length);
    await s.waitFor(page, () => document.querySelectorAll('.picture-grid [role=gridcell]').length === 625);
    await pause(400);
    checkEqual(await outside(), 0, 'cells leaving the screen in the first scene');
    await typeInto(page, 'input[type=number][data-setting="tsy"]', 20);
    await s.waitFor(page, () => document.querySelectorAll('.picture-grid .outside').length > 0);
    const corner = await page.$eval('.picture-grid [role=gridcell]', (cell) => cell.classList.contains('outside'));
    check(corner, 'the top left cell leaves the screen at twice full size');
    // Dots alone: four findings, each mended by its button.
    const dots = `m 1\nos 1\nod 1\n${'|     ...                 |\n'.repeat(12)}${'|                         |\n'.repeat(13)}`;
    await page.evaluate((text) => window.smokedotsPage.run(text), dots);
    await s.waitFor(page, () => document.querySelectorAll('#diagnostics .finding-fix').length === 4);
    for (let left = 4; left > 0; left -= 1) {
      // By keyboard: the focus stays in the findings as the mended one goes.
      await page.focus('#diagnostics .finding-fix');
      await page.keyboard.press('Enter');
      await s.waitFor(page, (n) => document.querySelectorAll('#diagnostics .finding-fix').length === n - 1, left);
      check(await page.evaluate(() => document.getElementById('diagnostics').contains(document.activeElement)),
        `the focus after a fix: ${await focusOf(page)}`);
    }
    await pause(800);
    checkEqual(JSON.stringify(await page.evaluate(() => window.smokedotsPage.diagnostics())), '[]', 'findings after the fixes');
    // New scene.
    await page.click('.studio-new');
    await s.waitForPrompt(page);
    check((await editorText(page)).startsWith('# my scene'), 'New scene');
    await pause(800);
    checkEqual(JSON.stringify(await page.evaluate(() => window.smokedotsPage.diagnostics())), '[]', 'findings on a new scene');
    await s.closePage(page);
  }

  // Two scenes of one's own, from two links, each typed into: both are in My scenes after
  // a reload that comes at once after the last key (no pause for the draft), each opens
  // with its own edit, and one can be renamed and deleted.
  async function everyOwnSceneIsKept() {
    const linkOf = async (page, text) => {
      await page.evaluate((t) => window.smokedotsPage.run(t), text);
      return page.evaluate(() => window.smokedotsPage.share());
    };
    const page = await s.openPage();
    await s.waitForPrompt(page);
    const first = await linkOf(page, '# first scene\nir 001\n');
    const second = await linkOf(page, '# second scene\nir 002\n');
    const typeAtEnd = async (text) => {
      await page.focus('#source');
      await page.keyboard.down('Control');
      await page.keyboard.press('End');
      await page.keyboard.up('Control');
      await page.keyboard.type(text);
    };
    await page.goto(first);
    await page.evaluate(() => window.smokedotsPage.ready);
    await s.waitForPrompt(page);
    await typeAtEnd('iy 003\n');
    await page.evaluate((link) => { window.location.hash = link.slice(link.indexOf('#')); }, second);
    await s.waitFor(page, () => window.smokedotsPage.editorText().startsWith('# second'));
    const message = await page.evaluate(() => window.smokedotsPage.message());
    check(/kept in this browser, under My scenes/.test(message), `the message: ${message}`);
    await typeAtEnd('iy 004\n');
    await page.reload();
    await page.evaluate(() => window.smokedotsPage.ready);
    await s.waitForPrompt(page);
    await page.click('#my-scenes-toggle');
    await s.waitFor(page, () => document.querySelector('#my-scenes-list li'));
    const titles = await page.$$eval('#my-scenes-list button[data-what="open"]', (buttons) => buttons.map((b) => b.textContent));
    checkEqual(titles.slice().sort().join(), 'first scene,second scene', 'My scenes');
    for (const [title, text] of [['first scene', '# first scene\nir 001\niy 003\n'], ['second scene', '# second scene\nir 002\niy 004\n']]) {
      await page.click(`#my-scenes-list button[aria-label="Open ${title}"]`);
      await s.waitFor(page, (t) => window.smokedotsPage.editorText() === t, text);
    }
    // Renamed by keyboard, then deleted: the focus stays in the list. A draft kept while
    // the focus is in the list (a change that waits) does not take the field away.
    await page.focus('#my-scenes-list button[aria-label="Rename first scene"]');
    await page.evaluate(() => window.dispatchEvent(new Event('smokedots-drafts')));
    await page.keyboard.press('Enter');
    await page.keyboard.type('circles');
    await page.keyboard.press('Enter');
    await s.waitFor(page, () => document.querySelector('#my-scenes-list button[aria-label="Open circles"]'));
    checkEqual(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Rename circles', 'the focus after renaming');
    await page.click('#my-scenes-list button[aria-label="Delete circles"]');
    const left = await page.$$eval('#my-scenes-list button[data-what="open"]', (buttons) => buttons.map((b) => b.textContent));
    checkEqual(left.join(), 'second scene', 'after deleting');
    check(await page.evaluate(() => document.getElementById('my-scenes-list').contains(document.activeElement)), 'the focus after deleting');
    await s.closePage(page);
  }

  // Live regions while a show plays and five cells are switched: the dot count changes,
  // the console log is not read again; findings are said once, and not again when a change
  // leaves them as they were.
  async function theStudioSpeaksBriefly() {
    const page = await s.openPage();
    await s.waitForPrompt(page);
    const dots = `m 1\nos 1\nol 1  100\nod 1\n${'|     ...                 |\n'.repeat(12)}${'|                         |\n'.repeat(13)}`;
    await page.evaluate((text) => window.smokedotsPage.run(text), dots);
    await s.waitForPrompt(page);
    await page.focus('#show');
    await page.keyboard.press('Enter');
    await s.waitFor(page, () => window.smokedotsPage.state().graphics);
    const said = () => page.evaluate(() => document.getElementById('ruler-say').textContent);
    await page.waitForFunction(() => /findings; new: /.test(document.getElementById('ruler-say').textContent),
      { timeout: 5000, polling: 50 }).catch(() => {});
    const saidFirst = await said();
    await page.evaluate(() => {
      window.liveAdded = [];
      const live = '[aria-live]:not([aria-live="off"]), [role=log]:not([aria-live="off"]), [role=status], [role=alert]';
      new MutationObserver((records) => {
        for (const record of records) {
          const target = record.target.nodeType === Node.ELEMENT_NODE ? record.target : record.target.parentElement;
          const region = target?.closest(live);
          if (!region) continue;
          const name = region.id || region.className;
          if (record.type === 'characterData') window.liveAdded.push(name);
          for (const node of record.addedNodes) if (node.nodeType === Node.ELEMENT_NODE || node.textContent.trim()) window.liveAdded.push(name);
        }
      }).observe(document.body, { subtree: true, childList: true, characterData: true });
    });
    await page.focus('.picture-grid');
    for (let i = 0; i < 5; i += 1) {
      await page.keyboard.press('ArrowRight');
      await page.keyboard.press('Space');
      await pause(150);
    }
    await pause(2000);
    const added = await page.evaluate(() => window.liveAdded);
    // One new dot count a toggle.
    check(added.length <= 5, `${added.length} nodes added to live regions: ${[...new Set(added)].join(', ')}`);
    check(/^3 findings; new: /.test(saidFirst), `the findings said: ${JSON.stringify(saidFirst)}`);
    check(!added.includes('ruler-say'), 'the same findings are not said again');
    await s.closePage(page);
  }

  // The share of the screen's canvas inside the window, with the painter in view.
  const paintingView = async (page, width, height, mobile = false) => {
    await page.setViewport({ width, height, isMobile: mobile, hasTouch: mobile });
    await page.$eval('.picture-grid', (grid) => grid.scrollIntoView({ block: 'center' }));
    await pause(300);
    return page.evaluate(() => {
      const visible = (box) => Math.max(0, Math.min(innerHeight, box.bottom) - Math.max(0, box.top)) / box.height;
      return {
        screen: visible(document.getElementById('screen').getBoundingClientRect()),
        grid: visible(document.querySelector('.picture-grid').getBoundingClientRect()),
      };
    });
  };

  // With the painter in view, the screen is in sight: beside the studio on a wide window,
  // as a small preview on a phone, where a tap on a cell still paints and a tap on the
  // preview goes back to the show without ending it.
  async function theShowStaysInSight() {
    const page = await s.openPage();
    await s.waitForPrompt(page);
    for (const [width, height] of [[1280, 800], [1920, 1080]]) {
      const seen = await paintingView(page, width, height);
      check(seen.grid === 1 && seen.screen >= 0.5, `${width} x ${height}: ${Math.round(seen.screen * 100)} % of the screen in view`);
    }
    await page.setViewport({ width: 360, height: 740, isMobile: true, hasTouch: true });
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.focus('#show');
    await page.keyboard.press('Enter');
    await s.waitFor(page, () => window.smokedotsPage.state().graphics);
    const seen = await paintingView(page, 360, 740, true);
    check(seen.screen === 1, `360 x 740: ${Math.round(seen.screen * 100)} % of the preview in view`);
    const before = await editorText(page);
    await page.touchscreen.tap(...(await cellCentre(page, 3, 3)));
    await s.waitFor(page, (text) => window.smokedotsPage.editorText() !== text, before);
    const box = await (await page.$('#stage')).boundingBox();
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    await s.waitFor(page, () => document.getElementById('show').getBoundingClientRect().top >= -1);
    await pause(500);
    check(!(await s.state(page)).ended, 'a tap on the preview does not end the show');
    await s.closePage(page);
  }

  // Every target 24 x 24 CSS px at 320 px wide, findings included; the studio stays where
  // it is as findings come and go; axe's WCAG 2.2 AA rules pass with findings and in
  // embed mode.
  async function fingersHitWhatTheyAimAt() {
    const kTags = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa'];
    const axe = async (page, what) => {
      const results = await new AxePuppeteer(page).withTags(kTags).analyze();
      check(results.violations.length === 0, `${what}: ${results.violations.map((v) =>
        `${v.id} (${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')})`).join('; ')}`);
    };
    const page = await s.openPage();
    await s.waitForPrompt(page);
    const dots = `m 1\nos 1\nod 1\n${'|     ...                 |\n'.repeat(12)}${'|                         |\n'.repeat(13)}`;
    for (const [width, height, mobile] of [[320, 640, true], [1280, 800, false]]) {
      await page.setViewport({ width, height, isMobile: mobile, hasTouch: mobile });
      await page.evaluate(() => window.smokedotsPage.run('# quiet\n'));
      await pause(1000);
      const studioTop = () => page.$eval('.studio-parts', (parts) => parts.getBoundingClientRect().top + scrollY);
      const quiet = await studioTop();
      await page.evaluate((text) => window.smokedotsPage.run(text), dots);
      await s.waitFor(page, () => document.querySelectorAll('#diagnostics li').length >= 4);
      checkEqual(await studioTop(), quiet, `${width} px: the studio's place with findings`);
      await page.evaluate(() => ['gallery', 'my-scenes', 'help'].forEach((id) => { document.getElementById(id).open = true; }));
      await pause(300);
      const small = await page.evaluate(() => [...document.querySelectorAll('button, input, select, summary, textarea')]
        .filter((e) => e.getClientRects().length && getComputedStyle(e).visibility !== 'hidden')
        .map((e) => [e.getAttribute('aria-label') ?? e.textContent.trim().slice(0, 30) ?? e.type, e.getBoundingClientRect()])
        .filter(([, box]) => box.width < 24 || box.height < 24)
        .map(([name, box]) => `${name} ${Math.round(box.width)} x ${Math.round(box.height)}`));
      check(small.length === 0, `${width} px: targets under 24 x 24: ${small.join('; ')}`);
      if (mobile) {
        const grid = await page.$eval('.picture-grid', (g) => g.getBoundingClientRect().width);
        check(grid >= 280, `the painter is ${grid} px wide at 320 px`);
      }
      await axe(page, `${width} px with findings`);
    }
    await s.closePage(page);
    const embedded = await s.openPage(`${s.server.url}#embed`);
    await embedded.setViewport({ width: 480, height: 300 });
    await axe(embedded, 'embed mode');
    await s.closePage(embedded);
  }

  // The first caption says what starts the show, and that works; the grid's Shift+arrows
  // draw and its Alt+arrows are the browser's; its keys are in Keys.
  async function theKeysThatWork() {
    const page = await s.openPage();
    await s.waitForPrompt(page);
    // What the caption says works: a key once the show has the focus, by Tab.
    const caption = await page.$eval('#stage-caption', (p) => p.textContent);
    check(/key starts it once the show has the focus \(Tab to it\)/.test(caption), `the caption: ${caption}`);
    await page.setViewport({ width: 1000, height: 600 });
    await page.evaluate(() => { document.activeElement?.blur(); window.scrollTo(0, 0); });
    let tabs = 0;
    while (tabs < 20 && await page.evaluate(() => document.activeElement.id) !== 'show') {
      await page.keyboard.press('Tab');
      tabs += 1;
    }
    const scrolled = await page.evaluate(() => scrollY);
    await page.keyboard.press('Space');
    await s.waitFor(page, () => window.smokedotsPage.state().graphics);
    checkEqual(await page.evaluate(() => scrollY), scrolled, 'Space on the show does not scroll the page');
    await page.select('.studio-part select', '1');
    await page.click('button[title="Clear every dot"]');
    await page.focus('.picture-grid');
    await page.keyboard.press('Home');
    await page.keyboard.down('Shift');
    for (let i = 0; i < 4; i += 1) await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.up('Shift');
    const count = await page.$eval('.dot-count', (c) => c.textContent);
    check(count.startsWith('6 of'), `Shift+arrows drew: ${count}`);
    const browserKeys = await page.$eval('.picture-grid', (grid) => ['ArrowLeft', 'ArrowRight', 'Home'].map((key) => {
      const event = new KeyboardEvent('keydown', { key, altKey: true, bubbles: true, cancelable: true });
      grid.dispatchEvent(event);
      return event.defaultPrevented;
    }));
    checkEqual(browserKeys.join(), 'false,false,false', 'Alt+keys left to the browser');
    const help = await page.$eval('#help', (details) => details.textContent);
    check(/Shift\+arrow keys/.test(help) && /picture grid/.test(help), 'the grid\'s keys under Keys');
    await s.closePage(page);
  }

  return [
    ['maker: the focus stays on every studio control after its change, Ctrl+Z and Ctrl+Y', focusStaysOnTheControl],
    ['maker: an empty editor painted into shows at once; new pictures, screen bounds, fixes and New scene', aFirstSceneShows],
    ['maker: two scenes of one\'s own are both kept, to the last key before a reload, in My scenes', everyOwnSceneIsKept],
    ['maker: five cell toggles add a few nodes to live regions; findings are said once', theStudioSpeaksBriefly],
    ['maker: with the painter in view the screen is in sight, beside it or as a preview on phones', theShowStaysInSight],
    ['maker: targets of 24 px at 320 px wide, the studio still as findings come, axe\'s WCAG 2.2 rules', fingersHitWhatTheyAimAt],
    ['maker: the first caption says what starts the show, Shift+arrows draw, Alt+arrows are the browser\'s', theKeysThatWork],
    ['maker: a scene holding ␍ and carriage returns survives Run, Share and Save byte for byte', theReturnSymbolSurvives],
    ['maker: a PNG of 20,000 x 20,000 pixels is refused at once with --picture\'s message', aHugeImageIsRefused],
  ];
}
