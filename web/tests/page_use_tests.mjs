// Browser tests of the page as people use it: keyboard only and with a screen reader (axe
// finds nothing, Tab always moves, nothing takes the focus), links that cannot inflate,
// phone widths, the exact bytes of a scene, and the player (pause, step, seek, links that
// play). Each test takes the session of page_tests.mjs: { browser, server, openPage,
// closePage, state, waitFor, waitForPrompt, waitForEnd, native, fromProject }.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import zlib from 'node:zlib';
import { AxePuppeteer } from '@axe-core/puppeteer';
import lighthouse from 'lighthouse';
import desktopConfig from 'lighthouse/core/config/desktop-config.js';
import { check, checkEqual, nativeShow, pngRgb } from './support.mjs';

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const base64Url = (bytes) => Buffer.from(bytes).toString('base64url');
const activeId = (page) => page.evaluate(() => document.activeElement?.id || document.activeElement?.tagName);

async function checkAxe(page, what) {
  const results = await new AxePuppeteer(page).analyze();
  const found = results.violations.map((v) => `${v.id} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`);
  check(found.length === 0, `axe in the state "${what}": ${found.join('; ')}`);
}

// First visit, the show playing, the report after it, and the editor with findings.
export function axeFindsNothing(s) {
  return async () => {
    const page = await s.openPage();
    await s.waitForPrompt(page);
    await checkAxe(page, 'first visit');
    await page.focus('#show');
    await page.keyboard.press('Enter');
    await s.waitFor(page, () => window.smokedotsPage.state().framesPresented >= 5);
    await checkAxe(page, 'running');
    await page.keyboard.press('KeyQ');
    await s.waitForEnd(page);
    await checkAxe(page, 'report');
    await page.evaluate(() => window.smokedotsPage.run('# edited\nir 2\nod 0\n'));
    await s.waitFor(page, () => window.smokedotsPage.diagnostics().length > 0);
    await checkAxe(page, 'editor with findings');
    await s.closePage(page);
  };
}

// Which element has the focus after each action that must not move it, and that browser
// keys reach the browser (not cancelled) wherever the focus is.
export function focusStaysWithTheUser(s) {
  return async () => {
    const page = await s.openPage();
    await s.waitForPrompt(page);
    checkEqual(await activeId(page), 'BODY', 'nothing has the focus after loading');
    for (const id of ['share', 'png', 'fullscreen']) {
      await page.focus(`#${id}`);
      await page.keyboard.press('Enter');
      await pause(100);
      // Fullscreen: the browser takes the focus from what is not in the full screen; it
      // comes back when the screen is small again.
      if (id === 'fullscreen') {
        await page.evaluate(() => document.exitFullscreen());
        await pause(100);
      }
      checkEqual(await activeId(page), id, `the focus stays on ${id} after it was used`);
    }
    // The menu: the arrow keys move through it without loading; Enter loads and stays.
    const id = (await s.state(page)).id;
    await page.focus('#scenes');
    await page.keyboard.press('ArrowDown');
    await pause(200);
    checkEqual((await s.state(page)).id, id, 'ArrowDown in the menu loads nothing');
    await page.keyboard.press('Enter');
    await s.waitFor(page, (before) => window.smokedotsPage.state().id !== before, id);
    checkEqual(await activeId(page), 'scenes', 'the focus stays in the menu');
    // Ctrl+Enter in the editor runs and leaves the keys there; typing goes on in the editor.
    await s.waitForPrompt(page);
    await page.focus('#source');
    await page.keyboard.down('Control');
    await page.keyboard.press('Enter');
    await page.keyboard.up('Control');
    await s.waitForPrompt(page);
    checkEqual(await activeId(page), 'source', 'Ctrl+Enter keeps the focus in the editor');
    await page.keyboard.type('x');
    await pause(200);
    checkEqual((await s.state(page)).graphics, false, 'letters typed after Ctrl+Enter start nothing');
    // Browser keys are left to the browser, on the page and in the show.
    await page.evaluate(() => {
      window.cancelled = [];
      window.addEventListener('keydown', (e) => { if (e.defaultPrevented) window.cancelled.push(e.key); });
    });
    for (const target of ['body', '#show']) {
      if (target === 'body') await page.evaluate(() => document.activeElement.blur());
      else await page.focus(target);
      for (const key of ['F5', 'F12', 'PageDown', 'ArrowDown', 'Space']) {
        if (target === '#show' && ['PageDown', 'ArrowDown', 'Space'].includes(key)) continue;  // the show's keys there
        await page.keyboard.press(key);
      }
      await page.keyboard.down('Control');
      await page.keyboard.press('KeyL');
      await page.keyboard.press('KeyT');
      await page.keyboard.up('Control');
    }
    checkEqual((await page.evaluate(() => window.cancelled)).join(' '), '', 'cancelled browser keys');
    checkEqual((await s.state(page)).graphics, false, 'none of them started the show');
    // Escape leaves the show's focus; Tab moves from it.
    await page.focus('#show');
    await page.keyboard.press('Escape');
    check((await activeId(page)) !== 'show', 'Escape leaves the show');
    await page.focus('#show');
    await page.keyboard.press('Tab');
    check((await activeId(page)) !== 'show', 'Tab leaves the show');
    checkEqual((await s.state(page)).graphics, false, 'Escape and Tab started nothing');
    await s.closePage(page);
  };
}

// The keyboard alone: Tab reaches every control, the show runs and ends, the editor takes
// an edit, and Share makes a link.
export function keyboardOnlyWalk(s) {
  return async () => {
    const page = await s.openPage();
    await s.waitForPrompt(page);
    const reached = [];
    for (let i = 0; i < 40; i += 1) {
      await page.keyboard.press('Tab');
      const id = await activeId(page);
      if (reached.includes(id)) break;
      reached.push(id);
    }
    for (const id of ['scenes', 'run', 'share', 'png', 'open-file', 'save-file', 'fullscreen', 'gallery-toggle',
      'show', 'play', 'step', 'restart', 'seek-frame', 'seek-go', 'record', 'record-length', 'keys-toggle',
      'text-screen', 'source']) {
      check(reached.includes(id), `Tab reaches ${id} (reached: ${reached.join(' ')})`);
    }
    // Shift+Tab goes back the same way.
    await page.focus('#show');
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    checkEqual(await activeId(page), 'gallery-toggle', 'Shift+Tab from the show');
    // Run from the keyboard: the show takes the focus; a key starts it, another ends it.
    await page.focus('#run');
    await page.keyboard.press('Enter');
    await s.waitForPrompt(page);
    checkEqual(await activeId(page), 'show', 'Run gives the keys to the show');
    await page.keyboard.press('KeyA');
    await s.waitFor(page, () => window.smokedotsPage.state().framesPresented >= 10);
    await page.keyboard.press('KeyB');
    await s.waitForEnd(page);
    checkEqual((await s.state(page)).status, 0, 'the show ended with its report');
    // Into the editor by Tab, an edit, Ctrl+Enter.
    while ((await activeId(page)) !== 'source') await page.keyboard.press('Tab');
    await page.keyboard.down('Control');
    await page.keyboard.press('Home');
    await page.keyboard.up('Control');
    await page.keyboard.type('iy 007\n');
    await page.keyboard.down('Control');
    await page.keyboard.press('Enter');
    await page.keyboard.up('Control');
    await s.waitForPrompt(page);
    check((await s.state(page)).stdout.startsWith('Yaw   increment :7\n'), 'the edit ran');
    // Back to Share with Shift+Tab, and a link.
    while ((await activeId(page)) !== 'share') {
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
    }
    await page.keyboard.press('Enter');
    await s.waitFor(page, () => window.location.hash.startsWith('#scene='));
    await s.closePage(page);
  };
}

// A link that would inflate to 250 MiB is refused by its length at once; one within the
// length that inflates to 12 MiB stops at the scene limit; neither grows the renderer.
export function bombLinksCostNothing(s) {
  return async () => {
    const bigBomb = base64Url(zlib.deflateSync(Buffer.alloc(250 << 20, 0x20), { level: 9 }));
    const denseBomb = base64Url(zlib.deflateSync(Buffer.alloc(12 << 20, 0x20), { level: 9 }));
    check(bigBomb.length > 16384 && denseBomb.length < 16384 - 8, `bomb sizes ${bigBomb.length}, ${denseBomb.length}`);
    const page = await s.openPage();
    await s.waitForPrompt(page);
    const browserSession = await s.browser.target().createCDPSession();
    const renderers = async () => (await browserSession.send('SystemInfo.getProcessInfo')).processInfo
      .filter((p) => p.type === 'renderer').map((p) => p.id);
    const status = (pid) => fs.readFileSync(`/proc/${pid}/status`, 'utf8');
    const kib = (text, field) => Number(new RegExp(`${field}:\\s+(\\d+) kB`).exec(text)[1]);
    for (const [what, encoded, reason] of [['250 MiB', bigBomb, /too long/], ['12 MiB', denseBomb, /larger than 256 KiB/]]) {
      // The link is in the page before the count starts: only its decoding is measured.
      await page.evaluate(async (fragment) => {
        window.bombFragment = fragment;
        window.decodeFragment = (await import('./share.js')).decodeFragment;
      }, `#scene=${encoded}`);
      const pids = await renderers();
      const before = new Map();
      for (const pid of pids) {
        fs.writeFileSync(`/proc/${pid}/clear_refs`, '5');  // the peak starts again from now
        before.set(pid, kib(status(pid), 'VmRSS'));
      }
      const answer = await page.evaluate(async () => {
        const started = performance.now();
        let message = '';
        try {
          await window.decodeFragment(window.bombFragment);
        } catch (error) {
          message = error.message;
        }
        return { message, ms: performance.now() - started };
      });
      check(reason.test(answer.message), `${what}: ${answer.message}`);
      check(answer.ms < 100, `${what}: answered in ${answer.ms.toFixed(1)} ms`);
      let growth = 0;
      for (const pid of pids) growth += kib(status(pid), 'VmHWM') - before.get(pid);
      console.log(`      ${what} bomb: answered in ${answer.ms.toFixed(1)} ms, renderer peak +${growth} KiB`);
      check(growth < 2048, `${what}: the renderer grew by ${growth} KiB`);
    }
    // Opened as the page's address, the link says why and the page goes on.
    await page.evaluate((fragment) => { window.location.hash = fragment; }, `#scene=${denseBomb}`);
    await s.waitFor(page, () => /larger than 256 KiB/.test(window.smokedotsPage.message()));
    await browserSession.detach();
    await s.closePage(page);
  };
}

// At phone widths the page is no wider than the screen, the screen and the text screen fit,
// and a tap starts the show.
export function phonesSeeEverything(s) {
  return async () => {
    for (const [width, height] of [[320, 640], [390, 844], [768, 1024]]) {
      const page = await s.openPage();
      await page.setViewport({ width, height, isMobile: true, hasTouch: true, deviceScaleFactor: 3 });
      await s.waitForPrompt(page);
      const sizes = await page.evaluate(() => {
        const box = (id) => document.getElementById(id).getBoundingClientRect();
        const text = document.getElementById('text-screen');
        return {
          page: document.documentElement.scrollWidth,
          screenRight: box('screen').right,
          textRight: box('text-screen').right,
          textFits: text.scrollWidth <= text.clientWidth + 1,
        };
      });
      check(sizes.page <= width, `${width} px: the page is ${sizes.page} px wide`);
      check(sizes.screenRight <= width && sizes.textRight <= width, `${width} px: ${JSON.stringify(sizes)}`);
      check(sizes.textFits, `${width} px: the text screen's 80 columns fit its box`);
      if (width === 390) {
        await page.tap('#stage');
        await s.waitFor(page, () => window.smokedotsPage.state().framesPresented >= 5);
        await page.tap('#stage');
        await s.waitForEnd(page);
      }
      await s.closePage(page);
    }
  };
}

// A lone carriage return is a character of its line, as natively: "#\rir 009" is one
// comment line. The editor shows it as a mark and Run and Share put it back.
export function theBytesGivenAreRun(s) {
  return async () => {
    const scenePath = s.fromProject('examples/heartbeat.scene');
    const scene = `#\rir 009\n${fs.readFileSync(scenePath, 'latin1')}`;
    const folder = fs.mkdtempSync('/tmp/smokedots-cr-');
    const withCr = `${folder}/cr.scene`;
    fs.writeFileSync(withCr, scene, 'latin1');
    const expected = nativeShow(s.native, withCr, 1).stdout;
    fs.rmSync(folder, { recursive: true, force: true });
    const kPrompt = 'Press any key to begin.\n\n';
    const page = await s.openPage();
    await page.evaluate((text) => window.smokedotsPage.run(text), scene);
    await s.waitForPrompt(page);
    checkEqual((await s.state(page)).stdout, expected.slice(0, expected.indexOf(kPrompt) + kPrompt.length),
      'the scene as given');
    check((await page.evaluate(() => window.smokedotsPage.editorText())).startsWith('#\u240dir 009\n'),
      'the editor shows the carriage return as a mark');
    await page.click('#run');
    await s.waitForPrompt(page);
    check(!(await s.state(page)).stdout.includes('Roll  increment :9'), 'Run keeps the carriage return');
    const link = await page.evaluate(() => window.smokedotsPage.share());
    await s.closePage(page);
    const opened = await s.openPage(link);
    await s.waitForPrompt(opened);
    checkEqual(await opened.evaluate(() => window.smokedotsPage.editorScene()), scene, 'the shared scene');
    await s.closePage(opened);

    // A show of 0 frames leaves the screen in palette entry 0's colour, as natively.
    const zero = nativeShow(s.native, scenePath, 0);
    const page0 = await s.openPage();
    await page0.evaluate((text) => window.smokedotsPage.run(text, { fps: 0, frames: 0 }),
      fs.readFileSync(scenePath, 'utf8'));
    await s.waitForPrompt(page0);
    await page0.focus('#show');
    await page0.keyboard.press('Space');
    await s.waitForEnd(page0);
    const png = Buffer.from(await page0.evaluate(() => window.smokedotsPage.framePng()), 'base64');
    check(pngRgb(png).equals(zero.rgb), "the 0-frame show's picture has the native screenshot's colours");
    await s.closePage(page0);
  };
}

// Pause, step and seek: a paused show stays at its frame, a step moves one frame, and a
// seek to frame N shows the native program's frame N; links can play at once or at a frame.
export function thePlayerPausesStepsAndSeeks(s) {
  return async () => {
    const scenePath = s.fromProject('examples/galaxy.scene');
    const expected = nativeShow(s.native, scenePath, 150).indices;
    const frameIndices = async (page) =>
      Buffer.from(await page.evaluate(() => window.smokedotsPage.frameIndices()), 'base64');
    const page = await s.openPage();
    await s.waitForPrompt(page);
    await page.focus('#show');
    await page.keyboard.press('Enter');
    await s.waitFor(page, () => window.smokedotsPage.state().framesPresented >= 20);
    await page.keyboard.press('Space');
    await s.waitFor(page, () => window.smokedotsPage.state().show === 'paused');
    await pause(100);  // a frame already computed may still be shown
    const held = (await s.state(page)).frame;
    await pause(300);
    checkEqual((await s.state(page)).frame, held, 'a paused show stays at its frame');
    await page.keyboard.press('ArrowRight');
    await s.waitFor(page, (f) => window.smokedotsPage.state().frame === f + 1, held);
    await page.click('#step');
    await s.waitFor(page, (f) => window.smokedotsPage.state().frame === f + 2, held);
    // Seek while paused: the frame is computed from the start and the player stays paused.
    await page.click('#seek-frame', { count: 3 });
    await page.keyboard.type('150');
    await page.keyboard.press('Enter');
    await s.waitFor(page, () => window.smokedotsPage.state().frame === 150);
    await pause(200);
    checkEqual((await s.state(page)).frame, 150, 'the sought frame stays');
    check((await frameIndices(page)).equals(expected), 'frame 150 after a seek is the native frame 150');
    await page.focus('#show');
    await page.keyboard.press('Space');
    await s.waitFor(page, () => window.smokedotsPage.state().frame > 160);
    await page.keyboard.press('Home');
    await s.waitFor(page, () => window.smokedotsPage.state().framesPresented >= 1);
    check((await s.state(page)).frame < 150, 'Home restarts from the first frame');
    await page.keyboard.press('KeyQ');
    await s.waitForEnd(page);
    // A screen reader's log has the lines as written, the report's last among them.
    const logged = await page.$$eval('#console-log p', (lines) => lines.map((p) => p.textContent));
    check(logged.includes('Press any key to begin.') && logged.some((l) => /^low :/.test(l)),
      `the console log: ${JSON.stringify(logged.slice(-6))}`);
    // The summary lines the show's start cleared away are still in the text screen's box.
    const kept = await page.$eval('#text-screen', (box) => box.textContent);
    check(/Number of dots in object 1/.test(kept) && /Frames per second/.test(kept), 'the scrollback keeps the summary');
    // A new run starts on a black screen, not on the last frame of the one before.
    await page.click('#run');
    await s.waitForPrompt(page);
    check((await frameIndices(page)).every((v) => v === 0), 'the screen is cleared when a run starts');
    const link = await page.evaluate(() => window.smokedotsPage.share());
    await s.closePage(page);

    const autoplay = await s.openPage(`${link}&autoplay`);
    await s.waitFor(autoplay, () => window.smokedotsPage.state()?.framesPresented >= 5);
    await s.closePage(autoplay);
    const atFrame = await s.openPage(`${link}&frame=150`);
    await s.waitFor(atFrame, () => window.smokedotsPage.state()?.frame === 150);
    await pause(200);
    checkEqual((await s.state(atFrame)).show, 'paused', 'a link at a frame holds it');
    check((await frameIndices(atFrame)).equals(expected), 'a link at frame 150 shows the native frame 150');
    await s.closePage(atFrame);
  };
}

// An edit replaced by a menu scene is one Ctrl+Z away and offered back; after a reload its
// draft is offered; a scene file opened runs its bytes.
export function editsAreKept(s) {
  return async () => {
    const page = await s.openPage();
    await s.waitForPrompt(page);
    await page.click('#source');
    await page.keyboard.down('Control');
    await page.keyboard.press('Home');
    await page.keyboard.up('Control');
    await page.keyboard.type('# mine\n');
    await pause(500);  // the draft is kept after a pause in typing
    await page.select('#scenes', 'heartbeat.scene');
    await s.waitFor(page, () => window.smokedotsPage.editorText().startsWith('# heartbeat'));
    check(/Your edit of galaxy was replaced/.test(await page.evaluate(() => window.smokedotsPage.message())),
      'the message says the edit was replaced');
    await page.focus('#source');
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyZ');
    await page.keyboard.up('Control');
    check((await page.evaluate(() => window.smokedotsPage.editorText())).startsWith('# mine\n# galaxy'),
      'Ctrl+Z brings the edit back');
    await page.reload();
    await page.evaluate(() => window.smokedotsPage.ready);
    await s.waitForPrompt(page);
    check(/Your edit of galaxy from .* is kept/.test(await page.evaluate(() => window.smokedotsPage.message())),
      'the draft is offered after a reload');
    await page.click('#message button');
    await s.waitForPrompt(page);
    check((await page.evaluate(() => window.smokedotsPage.editorText())).startsWith('# mine\n# galaxy'),
      'the draft is opened');
    // Open file: the file's bytes, a lone carriage return kept.
    const folder = fs.mkdtempSync('/tmp/smokedots-open-');
    const file = `${folder}/mine.scene`;
    fs.writeFileSync(file, '#\rir 009\nir 004\n');
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#open-file')]);
    await chooser.accept([file]);
    await s.waitFor(page, () => window.smokedotsPage.editorScene() === '#\rir 009\nir 004\n');
    await s.waitForPrompt(page);
    check((await s.state(page)).stdout.startsWith('Roll  increment :4\n'), 'the opened file ran as it is');
    fs.rmSync(folder, { recursive: true, force: true });
    await s.closePage(page);
  };
}

// Embed mode: only the screen and the play button, the screen filling its frame at 4:3.
export function embedModeShowsTheScreen(s) {
  return async () => {
    const plain = await s.openPage();
    const link = await plain.evaluate(() => window.smokedotsPage.share());
    await s.closePage(plain);
    const page = await s.openPage(link.replace('#scene=', '#embed&scene='));
    await page.setViewport({ width: 480, height: 300 });
    await s.waitForPrompt(page);
    const layout = await page.evaluate(() => {
      const shown = (id) => document.getElementById(id).getClientRects().length > 0;
      const stage = document.getElementById('stage').getBoundingClientRect();
      return {
        hidden: ['source', 'run', 'text-screen', 'step'].filter((id) => shown(id)),
        play: shown('play'),
        stage: [Math.round(stage.width), Math.round(stage.height)],
        scroll: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
      };
    });
    checkEqual(layout.hidden.join(' '), '', 'nothing but the screen and the play button is shown');
    check(layout.play, 'the play button is shown');
    checkEqual(layout.stage.join('x'), '400x300', 'the screen fills the frame at 4:3');
    check(layout.scroll[0] <= 480 && layout.scroll[1] <= 300, `no scrolling: ${layout.scroll}`);
    await page.click('#play');
    await s.waitFor(page, () => window.smokedotsPage.state().framesPresented >= 5);
    await page.click('#play');
    await s.waitFor(page, () => window.smokedotsPage.state().show === 'paused');
    await s.closePage(page);
  };
}

// After one visit the page opens with its server gone (the service worker's copy); the
// single-file page runs from file://, and the site opened from file:// says what to do.
export function thePageWorksOffline(s) {
  return async () => {
    const own = await s.serve(s.site);
    const page = await s.openPage(own.url);
    await s.waitForPrompt(page);
    // The copy is complete once the worker is active and controls the page.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await s.waitFor(page, () => navigator.serviceWorker.controller !== null);
    own.close();
    await page.reload();
    await page.evaluate(() => window.smokedotsPage.ready);
    await s.waitForPrompt(page);
    check((await page.evaluate(() => window.smokedotsPage.editorText())).startsWith('# galaxy'), 'offline: galaxy');
    await s.closePage(page);

    const single = await s.openPage(`file://${s.site}/smokedots.html`);
    await s.waitForPrompt(single);
    await single.focus('#show');
    await single.keyboard.press('Space');
    await s.waitFor(single, () => window.smokedotsPage.state().framesPresented >= 10);
    await s.closePage(single);

    const plain = await s.browser.newPage();
    await plain.goto(`file://${s.site}/index.html`);
    const message = await plain.$eval('#message', (box) => (box.hidden ? '' : box.textContent));
    check(/needs a web server .*smokedots\.html/.test(message), `from file://: ${JSON.stringify(message)}`);
    await plain.close();
  };
}

// A recording of two seconds started at frame 150 (a link at that frame, paused): a
// 960 x 720 WebM of 140 frames lasting two seconds, one video frame per show frame, whose
// first frame is the native frame 150 within the codec's loss.
export function aClipIsRecorded(s) {
  return async () => {
    const scenePath = s.fromProject('examples/galaxy.scene');
    const expected = nativeShow(s.native, scenePath, 150).rgb;
    const plain = await s.openPage();
    const link = await plain.evaluate(() => window.smokedotsPage.share());
    await s.closePage(plain);
    const folder = fs.mkdtempSync('/tmp/smokedots-record-');
    const page = await s.openPage(`${link}&frame=150`);
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
    await s.waitFor(page, () => window.smokedotsPage.state()?.frame === 150);
    await page.evaluate(() => window.smokedotsPage.record(2));
    const before = (await s.state(page)).framesPresented;
    await page.click('#play');
    const clip = `${folder}/scene.webm`;
    for (let i = 0; i < 200 && !fs.existsSync(clip); i += 1) await pause(50);
    await pause(300);  // the download is complete
    const shown = (await s.state(page)).framesPresented - before;
    await s.closePage(page);
    try {
      check(fs.existsSync(clip), `no clip downloaded: ${fs.readdirSync(folder).join(' ')}`);
      const probe = JSON.parse(execFileSync('ffprobe', ['-v', 'error', '-count_frames', '-show_streams',
        '-show_format', '-of', 'json', clip]).toString());
      const video = probe.streams[0];
      checkEqual(`${video.width}x${video.height}`, '960x720', 'size');
      checkEqual(Number(video.nb_read_frames), 140, 'video frames in two seconds at 70 a second');
      check(shown >= 139, `the show presented ${shown} frames while recording`);
      const seconds = Number(probe.format.duration);
      check(Math.abs(seconds - 2) < 0.05, `the clip lasts ${seconds} s`);
      // The first frame, sampled at the middle of each screen pixel, against the native one.
      const rgb = execFileSync('ffmpeg', ['-v', 'error', '-i', clip, '-frames:v', '1', '-f', 'rawvideo',
        '-pix_fmt', 'rgb24', '-'], { maxBuffer: 16 << 20 });
      let error = 0;
      for (let y = 0; y < 200; y += 1) {
        for (let x = 0; x < 320; x += 1) {
          const at = (Math.floor(y * 3.6 + 1.8) * 960 + x * 3 + 1) * 3;
          for (let c = 0; c < 3; c += 1) error += Math.abs(rgb[at + c] - expected[(y * 320 + x) * 3 + c]);
        }
      }
      const mean = error / (320 * 200 * 3);
      check(mean < 8, `the first frame differs from the native frame 150 by ${mean.toFixed(2)} on average`);
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  };
}

// Lighthouse on its desktop setting, in the tests' own chromium (Debian's): accessibility
// 100, best practices at least 95, performance at least 90.
export function lighthouseScores(s) {
  return async () => {
    const page = await s.browser.newPage();
    const { lhr } = await lighthouse(s.server.url, { output: 'json', logLevel: 'error',
      onlyCategories: ['performance', 'accessibility', 'best-practices'] }, desktopConfig, page);
    await page.close();
    const score = (id) => Math.round(lhr.categories[id].score * 100);
    const failing = Object.values(lhr.audits)
      .filter((a) => a.score !== null && a.score < 1 && ['binary', 'numeric'].includes(a.scoreDisplayMode))
      .map((a) => `${a.id} ${a.displayValue ?? a.score}`);
    console.log(`      lighthouse: performance ${score('performance')}, accessibility ${score('accessibility')}, ` +
      `best practices ${score('best-practices')}; below full marks: ${failing.join(', ') || 'none'}`);
    checkEqual(score('accessibility'), 100, 'accessibility');
    check(score('best-practices') >= 95, `best practices ${score('best-practices')}`);
    check(score('performance') >= 90, `performance ${score('performance')}`);
  };
}

// Findings are underlined at their columns, F8 and Shift+F8 take the caret to them and say
// them, and hovering shows the message.
export function findingsAreUnderlined(s) {
  return async () => {
    const page = await s.openPage();
    await s.waitForPrompt(page);
    await page.evaluate(() => window.smokedotsPage.run('# edited\nir 2\niy 3\n'));
    await s.waitFor(page, () => window.smokedotsPage.diagnostics().filter((d) => d.line).length >= 2);
    const marks = await page.$$eval('#marks .warning', (spans) => spans.map((m) => m.textContent));
    checkEqual(marks.join(','), '2,3', 'the underlined columns');
    await page.focus('#source');
    const caret = () => page.evaluate(() => {
      const source = document.getElementById('source');
      const before = source.value.slice(0, source.selectionStart).split('\n');
      return `${before.length}:${before[before.length - 1].length + 1}`;
    });
    await page.keyboard.press('F8');
    checkEqual(await caret(), '2:4', 'F8 goes to the first finding');
    await page.keyboard.press('F8');
    checkEqual(await caret(), '3:4', 'F8 again to the next');
    await page.keyboard.down('Shift');
    await page.keyboard.press('F8');
    await page.keyboard.up('Shift');
    checkEqual(await caret(), '2:4', 'Shift+F8 back');
    await s.waitFor(page, () => /^Line 2, column 4: warning: roll increment/.test(document.getElementById('ruler-say').textContent));
    const mark = await page.$eval('#marks .warning', (m) => {
      const box = m.getBoundingClientRect();
      return [box.x + box.width / 2, box.y + box.height / 2];
    });
    await page.mouse.move(mark[0], mark[1]);
    check(/^warning: roll increment/.test(await page.$eval('#source', (t) => t.title)), 'the message on hover');
    await s.closePage(page);
  };
}

// The gallery: a card for each bundled scene with its description, and a thumbnail the
// module renders that is the native frame 300.
export function theGalleryShowsEveryScene(s) {
  return async () => {
    const names = fs.readdirSync(s.fromProject('examples')).filter((n) => n.endsWith('.scene')).sort();
    const expected = nativeShow(s.native, s.fromProject('examples/galaxy.scene'), 300).rgb;
    const page = await s.openPage();
    await s.waitForPrompt(page);
    await page.evaluate(() => window.smokedotsPage.galleryThumbnails());
    const cards = await page.$$eval('.scene-card', (all) => all.map((card) => ({
      name: card.querySelector('.scene-name').textContent,
      about: card.querySelector('.scene-about').textContent,
      src: card.querySelector('img').src,
      alt: card.querySelector('img').alt,
    })));
    checkEqual(cards.map((c) => c.name).join(' '), names.map((n) => n.replace(/\.scene$/, '')).join(' '), 'the cards');
    for (const card of cards) {
      check(card.about.length > 10 && card.src.startsWith('data:image/png'), `${card.name}: ${JSON.stringify(card)}`);
    }
    const galaxy = cards.find((c) => c.name === 'galaxy');
    checkEqual(galaxy.about, 'a spiral galaxy winds up into three arms and collapses into rings', 'description');
    const png = Buffer.from(galaxy.src.slice(galaxy.src.indexOf(',') + 1), 'base64');
    check(pngRgb(png).equals(expected), "galaxy's thumbnail is the native frame 300");
    await checkAxe(page, 'gallery open');
    await page.$$eval('.scene-card', (all) => all[1].click());
    await s.waitFor(page, (name) => window.smokedotsPage.editorText().startsWith(`# ${name}`), cards[1].name);
    await s.closePage(page);
  };
}
