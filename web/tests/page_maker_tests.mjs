// Browser tests of the page for people making scenes: a long scene pasted stays in step
// with its gutter, a hidden tab pauses the show, a link or a seek at frame 1 shows frame 1
// and a far frame is asked for first, Embed and its poster, dropped files, and the
// first visit's help. Each test takes the session of page_tests.mjs.
import { AxePuppeteer } from '@axe-core/puppeteer';
import fs from 'node:fs';
import { check, checkEqual, nativeShow } from './support.mjs';

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function allowClipboard(s, page) {
  await s.browser.defaultBrowserContext().overridePermissions(s.server.url.replace(/\/$/, ''),
    ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  return page;
}

// A scene of about 245 KB and 18,700 lines, pasted with Ctrl+V over the editor's
// selected text: the text arrives whole, and the text area's lines are as tall as the
// gutter and the underlines take them, so both stay on their lines to the last one. The
// paste goes in by slices: one Ctrl+Z gives back the text before it and one Ctrl+Y the
// paste, with the caret after it, also at the end of a text without a last line end and
// for a paste whose line ends the browser turns into '\n' (CR LF and a lone CR; a ␍
// stays as it is).
export function aLongPasteStaysInStep(s) {
  return async () => {
    const page = await allowClipboard(s, await s.openPage());
    await s.waitForPrompt(page);
    const galaxy = fs.readFileSync(s.fromProject('examples/galaxy.scene'), 'utf8');
    let text = galaxy;
    for (let i = 0; text.length < 245000; i += 1) text += `# ${String(i).padStart(10, '0')}\n`;
    // The steps of a paste, and of its undo and redo, begin within the key's own event.
    const settled = async (want, what) => {
      await s.waitFor(page, () => !document.getElementById('source').hasAttribute('aria-busy'));
      checkEqual(await page.evaluate(() => window.smokedotsPage.editorText()), want, what);
    };
    const caret = () => page.evaluate(() => document.getElementById('source').selectionStart);
    const press = async (...keys) => {
      for (const key of keys) await page.keyboard.down(key);
      for (const key of keys.reverse()) await page.keyboard.up(key);
    };
    const withReturns = `${text.slice(0, 100000).replace(/\n/g, '\r\n')}a ␍ stays\rafter a lone CR\r\n${text.slice(100000)}`;
    const cases = [
      { what: 'over the whole text', keys: [['Control', 'KeyA']], before: galaxy, clip: text, after: text },
      { what: 'at the end of a text without a last line end', keys: [['Control', 'End'], ['Backspace']],
        before: galaxy.slice(0, -1), clip: text, after: galaxy.slice(0, -1) + text },
      { what: 'at the end, with CR LF', keys: [['Control', 'End']], before: galaxy, clip: withReturns,
        after: galaxy + withReturns.replace(/\r\n?/g, '\n') },
    ];
    // Each case starts from galaxy and ends there, undone.
    for (const { what, keys, before, clip, after } of cases) {
      await page.evaluate((t) => navigator.clipboard.writeText(t), clip);
      await page.click('#source');
      for (const chord of keys) await press(...chord);
      await press('Control', 'KeyV');
      await settled(after, `the text pasted ${what}`);
      checkEqual(await caret(), after.length, `the caret after the paste ${what}`);
      await press('Control', 'KeyZ');
      await settled(before, `the paste ${what} undone by one Ctrl+Z`);
      await press('Control', 'KeyY');
      await settled(after, `the paste ${what} redone by one Ctrl+Y`);
      checkEqual(await caret(), after.length, `the caret after the paste ${what}, redone`);
      await press('Control', 'KeyZ');
      await settled(before, `the paste ${what} undone again`);
      if (before !== galaxy) {
        await press('Control', 'KeyZ');
        await settled(galaxy, `the edit before the paste ${what} undone`);
      }
    }
    const last = cases[cases.length - 1].after;
    await press('Control', 'KeyY');
    await settled(last, 'the last paste redone');
    const lines = last.split('\n').length;
    const fit = await page.evaluate((count) => {
      const source = document.getElementById('source');
      const style = getComputedStyle(source);
      source.scrollTop = source.scrollHeight;
      return {
        expected: count * parseFloat(style.lineHeight) + parseFloat(style.paddingTop) + parseFloat(style.paddingBottom),
        actual: source.scrollHeight,
      };
    }, lines);
    check(Math.abs(fit.actual - fit.expected) <= 1,
      `${lines} lines are ${fit.actual} px tall in the text area, ${fit.expected} px by the gutter's line height`);
    // Scrolled to the end, the gutter shows the last line's number.
    await s.waitFor(page, (count) => document.getElementById('gutter-lines').textContent.trimEnd()
      .endsWith(String(count)), lines);
    await s.closePage(page);
  };
}

// A show playing in a tab that another tab hides is paused there, at its frame, and plays
// again when its tab is seen; a show paused by the person stays paused. The report's rate
// leaves the paused time out: about 70 frames a second, not the frames over the whole time.
export function aHiddenTabPausesTheShow(s) {
  return async () => {
    const page = await s.openPage();
    await s.waitForPrompt(page);
    await page.focus('#show');
    await page.keyboard.press('Enter');
    await s.waitFor(page, () => window.smokedotsPage.state().framesPresented >= 10);
    const other = await s.browser.newPage();
    await other.bringToFront();
    await s.waitFor(page, () => window.smokedotsPage.state().show === 'paused');
    await pause(100);  // a frame already computed may still be shown
    const held = (await s.state(page)).frame;
    await pause(2000);
    checkEqual((await s.state(page)).frame, held, 'the hidden show stays at its frame');
    await page.bringToFront();
    await s.waitFor(page, (f) => window.smokedotsPage.state().frame > f + 70, held);
    checkEqual((await s.state(page)).show, 'playing', 'the show plays again when seen');
    await page.keyboard.press('Space');
    await s.waitFor(page, () => window.smokedotsPage.state().show === 'paused');
    await other.bringToFront();
    await page.bringToFront();
    await pause(300);
    checkEqual((await s.state(page)).show, 'paused', 'a show the person paused stays paused');
    await page.keyboard.press('KeyQ');
    await s.waitForEnd(page);
    const rate = Number(/(\d+\.\d{6})high:/.exec((await s.state(page)).stdout)?.[1]);
    check(rate > 50 && rate < 90, `the report says ${rate} frames a second over the time shown`);
    await other.close();
    await s.closePage(page);
  };
}

// A link at frame 1 and a seek to frame 1 show the native frame 1, paused, not the prompt;
// a link far into the show asks before computing it.
export function frameOneIsAFrame(s) {
  return async () => {
    const expected = nativeShow(s.native, s.fromProject('examples/galaxy.scene'), 1).indices;
    const frameIndices = async (page) =>
      Buffer.from(await page.evaluate(() => window.smokedotsPage.frameIndices()), 'base64');
    const plain = await s.openPage();
    const link = await plain.evaluate(() => window.smokedotsPage.share());
    await s.closePage(plain);

    const atOne = await s.openPage(`${link}&frame=1`);
    await s.waitFor(atOne, () => window.smokedotsPage.state()?.frame === 1);
    await pause(200);
    const state = await s.state(atOne);
    checkEqual(`${state.show} ${state.frame}`, 'paused 1', 'a link at frame 1 holds frame 1');
    check((await frameIndices(atOne)).equals(expected), 'a link at frame 1 shows the native frame 1');
    // Seek to 1 from further on, by the player's box.
    await atOne.click('#seek-frame', { count: 3 });
    await atOne.keyboard.type('40');
    await atOne.keyboard.press('Enter');
    await s.waitFor(atOne, () => window.smokedotsPage.state().frame === 40);
    await atOne.click('#seek-frame', { count: 3 });
    await atOne.keyboard.type('1');
    await atOne.keyboard.press('Enter');
    await s.waitFor(atOne, (id) => window.smokedotsPage.state().id !== id && window.smokedotsPage.state().frame === 1,
      state.id);
    checkEqual((await s.state(atOne)).show, 'paused', 'Seek to 1 holds frame 1');
    check((await frameIndices(atOne)).equals(expected), 'Seek to 1 shows the native frame 1');
    await s.closePage(atOne);

    const far = await s.openPage(`${link}&frame=999999999`);
    await s.waitForPrompt(far);
    await s.waitFor(far, () => /far into the show/.test(window.smokedotsPage.message()));
    checkEqual((await s.state(far)).show, 'waiting', 'the scene waits at its start meanwhile');
    checkEqual(await far.$eval('#message button', (b) => b.textContent), 'Go to frame 999999999', 'the button');
    await s.closePage(far);
  };
}

async function checkAxe(page, what) {
  const results = await new AxePuppeteer(page).analyze();
  const found = results.violations.map((v) => `${v.id} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`);
  check(found.length === 0, `axe in the state "${what}": ${found.join('; ')}`);
}

// Embed puts an iframe of the scene in embed mode on the clipboard; the embed shows the
// scene's frame 300 at rest, keeps a heading and starts on Play.
export function embedShowsAPoster(s) {
  return async () => {
    const page = await allowClipboard(s, await s.openPage());
    await s.waitForPrompt(page);
    await page.click('#embed');
    await s.waitFor(page, () => /into another page/.test(window.smokedotsPage.message()));
    const snippet = await page.evaluate(() => navigator.clipboard.readText());
    const source = /^<iframe src="([^"]+)" width="640" height="480" title="smokedots: galaxy"/.exec(snippet)?.[1];
    check(source && source.startsWith(`${s.server.url}#embed&amp;scene=`), `the snippet: ${snippet.slice(0, 120)}`);
    await s.closePage(page);

    const embedded = await s.openPage(source.replace(/&amp;/g, '&'));
    await embedded.setViewport({ width: 480, height: 300 });
    await s.waitForPrompt(embedded);
    await s.waitFor(embedded, () => !document.getElementById('poster').hidden);
    const poster = await embedded.$eval('#poster', (image) => image.src);
    check(poster.startsWith('data:image/png'), 'the poster is a PNG of the scene');
    const heading = await embedded.evaluate(() => {
      const box = document.querySelector('header').getBoundingClientRect();
      return { text: document.querySelector('h1').textContent, size: box.width * box.height,
        shown: getComputedStyle(document.querySelector('header')).display !== 'none' };
    });
    check(heading.shown && heading.text === 'smokedots' && heading.size <= 1,
      `the heading is there for screen readers, out of sight: ${JSON.stringify(heading)}`);
    await checkAxe(embedded, 'embed at rest');
    await embedded.click('#play');
    await s.waitFor(embedded, () => window.smokedotsPage.state().framesPresented >= 5);
    check(await embedded.$eval('#poster', (image) => image.hidden), 'the poster goes when the show starts');
    await s.closePage(embedded);
  };
}

// A .scene file dropped onto the page opens and runs as Open file does; an image dropped
// onto the painter's grid is imported as its button does.
export function droppedFilesOpen(s) {
  return async () => {
    const page = await s.openPage();
    await s.waitForPrompt(page);
    const drop = (selector, file) => page.evaluate(async (target, { name, text, png }) => {
      let blob = new Blob([text ?? ''], { type: 'text/plain' });
      if (png) {
        const canvas = new OffscreenCanvas(25, 25);
        const context = canvas.getContext('2d');
        context.fillStyle = '#fff';
        context.fillRect(0, 0, 25, 25);
        context.fillStyle = '#000';
        context.fillRect(5, 5, 3, 3);
        blob = await canvas.convertToBlob({ type: 'image/png' });
      }
      const transfer = new DataTransfer();
      transfer.items.add(new File([blob], name, { type: blob.type }));
      const element = document.querySelector(target);
      for (const type of ['dragenter', 'dragover', 'drop']) {
        element.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
      }
    }, selector, file);
    await drop('#text-screen', { name: 'mine.scene', text: '#\rir 009\nir 004\n' });
    await s.waitFor(page, () => window.smokedotsPage.editorScene() === '#\rir 009\nir 004\n');
    await s.waitForPrompt(page);
    check((await s.state(page)).stdout.startsWith('Roll  increment :4\n'), 'the dropped file ran as it is');
    // The painter needs a picture: a scene with one.
    await page.evaluate((text) => window.smokedotsPage.run(text),
      fs.readFileSync(s.fromProject('examples/heartbeat.scene'), 'utf8'));
    await drop('.picture-grid', { name: 'dot.png', png: true });
    await s.waitFor(page, () => /dot\.png: \d+ dots/.test(document.querySelector('.studio-note')?.textContent ?? ''));
    await s.closePage(page);
  };
}

// The first visit has a short hint with the scene format page, which the site serves and
// keeps for offline use; once put away, it stays away.
export function firstVisitHelps(s) {
  return async () => {
    const page = await s.openPage();
    await s.waitForPrompt(page);
    const shown = () => page.$eval('#first-run', (hint) => hint.checkVisibility());
    check(await shown(), 'the first visit shows the hint');
    const href = await page.$eval('#first-run a', (link) => link.href);
    checkEqual(href, `${s.server.url}scene-format.html`, 'the hint links the format page');
    const format = await page.evaluate(async (url) => (await fetch(url)).text(), href);
    check(/<h1 id="writing-a-scene">Writing a scene<\/h1>/.test(format) && /<table>/.test(format),
      'the format page is the scene format document');
    const sw = await page.evaluate(async () => (await fetch('sw.js')).text());
    check(sw.includes('"scene-format.html"'), 'the offline copy keeps the format page');
    await page.click('#first-run-done');
    check(!(await shown()), 'Got it puts the hint away');
    await page.reload();
    await page.evaluate(() => window.smokedotsPage.ready);
    check(!(await shown()), 'the hint stays away after a reload');
    const formatPage = await s.browser.newPage();
    await formatPage.goto(href);
    await checkAxe(formatPage, 'the scene format page');
    await formatPage.close();
    await s.closePage(page);
  };
}

// A browser that cannot hand the canvas to a worker gets the editor and a message saying
// why the show does not run, not a broken page.
export function noOffscreenCanvasSaysSo(s) {
  return async () => {
    const page = await s.browser.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.evaluateOnNewDocument(() => { delete HTMLCanvasElement.prototype.transferControlToOffscreen; });
    await page.goto(s.server.url);
    await page.evaluate(() => window.smokedotsPage.ready);
    check(/The show cannot run here: .*OffscreenCanvas/.test(await page.evaluate(() => window.smokedotsPage.message())),
      'the message says why the show does not run');
    check((await page.evaluate(() => window.smokedotsPage.editorText())).startsWith('# galaxy'), 'the editor has galaxy');
    checkEqual(errors.join('; '), '', 'JavaScript errors');
    await page.close();
  };
}
