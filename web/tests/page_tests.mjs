// Browser tests of the web page, in Debian's chromium against the built site served on
// 127.0.0.1: the page's frames and console text equal the native program's, keys start
// and end the show, edited scenes run, share links round-trip and broken links say so.
// Environment: SMOKEDOTS_SITE (default build-web/site), SMOKEDOTS_NATIVE (build/smokedots),
// SMOKEDOTS_CHROMIUM (/usr/bin/chromium); paths relative to the project's folder.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { check, checkEqual, launchChromium, nativeShow, pngRgb, runTests, serve } from './support.mjs';
import * as use from './page_use_tests.mjs';
import * as maker from './page_maker_tests.mjs';
import { studioTests } from './studio_tests.mjs';
import { makerTests } from './maker_tests.mjs';

const project = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const fromProject = (p) => path.resolve(project, p);
const site = fromProject(process.env.SMOKEDOTS_SITE ?? 'build-web/site');
const native = fromProject(process.env.SMOKEDOTS_NATIVE ?? 'build/smokedots');
const chromium = process.env.SMOKEDOTS_CHROMIUM ?? '/usr/bin/chromium';
const kWait = { timeout: 30000, polling: 50 };
const kPrompt = 'Press any key to begin.\n\n';

for (const [what, file, how] of [['the site', path.join(site, 'index.html'), 'tools/build-web.sh'],
  ['the native program', native, 'cmake --build build']]) {
  if (!fs.existsSync(file)) {
    console.error(`page_tests: ${what} is missing (${file}); build it with ${how}`);
    process.exit(1);
  }
}

const server = await serve(site);
const browser = await launchChromium(chromium);

// A fresh page at url (default: the site), ready, with its JavaScript errors collected.
async function openPage(url = server.url) {
  const page = await browser.newPage();
  // The page's downloads (the PNG, a scene too long for a link) are not saved anywhere.
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'deny' });
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  // Each page starts without the drafts of the tests before it (kept across its reloads).
  await page.evaluateOnNewDocument(() => {
    if (!sessionStorage.getItem('smokedots-test')) localStorage.clear();
    sessionStorage.setItem('smokedots-test', '1');
  });
  await page.setViewport({ width: 1280, height: 900 });
  await page.goto(url);
  await page.evaluate(() => window.smokedotsPage.ready);
  return page;
}

async function closePage(page) {
  const errors = page.errors;
  await page.close();
  check(errors.length === 0, `the page had JavaScript errors: ${errors.join('; ')}`);
}

const state = (page) => page.evaluate(() => ({
  ...window.smokedotsPage.state(),
  stdout: window.smokedotsPage.stdout(),
}));
const waitFor = (page, fn, arg) => page.waitForFunction(fn, kWait, arg);
const waitForPrompt = (page) =>
  waitFor(page, (prompt) => window.smokedotsPage.state()?.stdoutTail.endsWith(prompt), kPrompt);
const waitForEnd = (page) => waitFor(page, () => window.smokedotsPage.state()?.ended);

// The report's frame rate differs from run to run; everything else is compared exactly.
const withoutRate = (text) => text.replace(/-{17}\d+\.\d{6}high:/, '-----------------RATEhigh:');

// The text screen as the console leaves it after text: its last 25 lines, each 80 wide.
function screenAfter(text) {
  const lines = text.split('\n').slice(-25).map((line) => line.padEnd(80, ' '));
  while (lines.length < 25) lines.push(' '.repeat(80));
  return lines.join('\n');
}

function checkReportOnScreen(screen, stdout) {
  const rows = screen.split('\n');
  const [, high, low] = /high:(-?\d+)\n\nlow :(-?\d+)$/.exec(stdout) ?? [];
  check(high !== undefined, `no report at the end of the output: ${JSON.stringify(stdout.slice(-80))}`);
  checkEqual(rows[4], `${' '.repeat(39)}Frames per second`.padEnd(80), 'row 5');
  checkEqual(rows[5], `${' '.repeat(39)}${'-'.repeat(17)}`.padEnd(80), 'row 6');
  check(new RegExp(`^ {39}\\d+\\.\\d{6}high:${high} *$`).test(rows[6]), `row 7: ${rows[6]}`);
  checkEqual(rows[7].trim(), '', 'row 8');
  checkEqual(rows[8], `low :${low}`.padEnd(80), 'row 9');
  for (const r of [0, 1, 2, 3, ...rows.keys()].filter((r) => r < 4 || r > 8)) {
    checkEqual(rows[r].trim(), '', `row ${r + 1}`);
  }
}

function sameAsNative(sceneName, frames) {
  return async () => {
    const scenePath = fromProject(`examples/${sceneName}`);
    const expected = nativeShow(native, scenePath, frames);
    const page = await openPage();
    await page.evaluate((text, n) => window.smokedotsPage.run(text, { fps: 0, frames: n }),
      fs.readFileSync(scenePath, 'utf8'), frames);
    await waitForPrompt(page);
    const prompt = expected.stdout.slice(0, expected.stdout.indexOf(kPrompt) + kPrompt.length);
    checkEqual(await page.evaluate(() => window.smokedotsPage.screenText()), screenAfter(prompt),
      'text screen at the prompt');
    await page.focus('#show');
    await page.keyboard.press('Space');
    await waitForEnd(page);
    const run = await state(page);
    checkEqual(run.status, 0, 'exit status');
    checkEqual(run.framesPresented, frames, 'frames presented');
    checkEqual(withoutRate(run.stdout), withoutRate(expected.stdout), 'standard output');
    checkReportOnScreen(await page.evaluate(() => window.smokedotsPage.screenText()), run.stdout);
    const indices = Buffer.from(await page.evaluate(() => window.smokedotsPage.frameIndices()), 'base64');
    check(indices.equals(expected.indices),
      `frame ${frames} differs from the native screenshot at ${indices.findIndex((v, i) => v !== expected.indices[i])}`);
    check(expected.indices.some((v) => v !== 0), 'the native frame is not all black');
    checkEqual(await page.evaluate(() => window.smokedotsPage.smokeStepTarget()), 'WASM',
      'the smoke step runs on WebAssembly SIMD');
    // The page's picture download has the native screenshot's colours.
    const png = Buffer.from(await page.evaluate(() => window.smokedotsPage.framePng()), 'base64');
    check(pngRgb(png).equals(expected.rgb), 'the downloaded PNG has other colours than the native one');
    await closePage(page);
  };
}

// The text screen's own rules, case by case: where the cursor goes and what is shown.
async function textScreenActsAsThePcScreen() {
  const page = await openPage();
  const results = await page.evaluate(async () => {
    const { TextScreen } = await import('./text_screen.js');
    const cases = [
      // [what, steps, expected rows (from 1) as { row: text }, expected cursor [column, row]]
      ['line feed is carriage return and line feed', [['w', 'ab\ncd']], { 1: 'ab', 2: 'cd' }, [3, 2]],
      ['column 80 wraps to the next row', [['w', 'x'.repeat(81)]], { 1: 'x'.repeat(80), 2: 'x' }, [2, 2]],
      ['the last row scrolls the screen up', [['w', Array.from({ length: 26 }, (_, i) => `r${i + 1}`).join('\n')]],
        Object.fromEntries(Array.from({ length: 25 }, (_, i) => [i + 1, `r${i + 2}`])), [4, 25]],
      ['a tab goes to the next multiple of 8', [['w', 'a\tb']], { 1: 'a       b' }, [10, 1]],
      ['a backspace goes one back', [['w', 'ab\bc']], { 1: 'ac' }, [3, 1]],
      ['the cursor is placed by column and row', [['c', 40, 5], ['w', 'Frames']], { 5: `${' '.repeat(39)}Frames` }, [46, 5]],
      ['a position off the screen is ignored', [['w', 'a'], ['c', 81, 1], ['c', 1, 26], ['c', 0, 3], ['w', 'b']], { 1: 'ab' }, [3, 1]],
      ['bytes show in code page 437', [['b', [0x01, 0xb0, 0xdb, 0xe1, 0x7f]]], { 1: '☺░█ß⌂' }, [6, 1]],
    ];
    return cases.map(([what, steps, rows, cursor]) => {
      const screen = new TextScreen(document.createElement('pre'));
      for (const [kind, a, b] of steps) {
        if (kind === 'w') screen.writeText(a);
        if (kind === 'b') screen.write(a);
        if (kind === 'c') screen.setCursor(a, b);
      }
      const shown = screen.text().split('\n');
      const problems = [];
      for (let r = 1; r <= 25; r += 1) {
        const expected = (rows[r] ?? '').padEnd(80, ' ');
        if (shown[r - 1] !== expected) problems.push(`row ${r}: ${JSON.stringify(shown[r - 1].trimEnd())}`);
      }
      if (screen.column + 1 !== cursor[0] || screen.row + 1 !== cursor[1]) {
        problems.push(`cursor at ${screen.column + 1},${screen.row + 1}`);
      }
      return [what, problems];
    });
  });
  for (const [what, problems] of results) check(problems.length === 0, `${what}: ${problems.join('; ')}`);
  await closePage(page);
}

// The ruler's fields for each kind of line, and which lines are picture rows.
async function rulerKnowsTheColumns() {
  const page = await openPage();
  const results = await page.evaluate(async () => {
    const { lineLayout, pictureRows } = await import('./scene_layout.js');
    const fields = (line, row = null) => lineLayout(line, row).fields.map(([a, b]) => `${a}-${b}`).join(' ');
    const lines = ['m 2', 'od 1', '|.', 'm 1', 'od 2', ...Array(25).fill('|  .'), 'ir 001'];
    const rows = pictureRows(lines);
    return [
      ['ir', fields('ir 002'), '0-1 3-5'],
      ['hy', fields('hy 095'), '0-1 3-5'],
      ['w', fields('w 001 000'), '0-0 2-4 6-8'],
      ['m', fields('m 1'), '0-0 2-2'],
      ['os', fields('os 4'), '0-1 3-3'],
      ['ol', fields('ol 1  220'), '0-1 3-3 6-8'],
      ['od', fields('od 1'), '0-1 3-3'],
      ['tsx', fields('tsx 10'), '0-1 2-2 4-5'],
      ['z', fields('z 48 frames'), '0-0 2-3'],
      ['p', fields('p003 080  00 00 00 10 00 30'), '0-0 1-3 5-7 10-11 13-14 16-17 19-20 22-23 25-26'],
      ['comment', fields('# galaxy'), ''],
      ['picture row', fields('|  .', { object: '2', row: 0 }), '0-0 1-25'],
      // An od line read while the mode is not DOT has no picture rows after it.
      ['rows after od in POLYGONS mode', String(rows[2]), 'null'],
      ['first picture row', JSON.stringify(rows[5]), '{"object":"2","row":0}'],
      ['last picture row', JSON.stringify(rows[29]), '{"object":"2","row":24}'],
      ['the line after the picture', String(rows[30]), 'null'],
    ];
  });
  for (const [what, actual, expected] of results) checkEqual(actual, expected, what);
  await closePage(page);
}

async function keysStartAndEndTheShow() {
  const page = await openPage();
  await waitForPrompt(page);
  await new Promise((resolve) => setTimeout(resolve, 300));
  checkEqual((await state(page)).graphics, false, 'the show waits for its key');
  await page.click('#text-screen');  // a click is a key as well
  await waitFor(page, () => window.smokedotsPage.state().framesPresented >= 35);
  await page.keyboard.press('KeyQ');
  await waitForEnd(page);
  const run = await state(page);
  checkEqual(run.status, 0, 'exit status');
  const rate = Number(/(\d+\.\d{6})high:/.exec(run.stdout)[1]);
  check(rate > 30 && rate < 90, `a paced show reports about 70 frames a second, not ${rate}`);
  checkReportOnScreen(await page.evaluate(() => window.smokedotsPage.screenText()), run.stdout);
  // The page runs another show after the end: Run restarts it.
  await page.click('#run');
  await waitForPrompt(page);
  await closePage(page);
}

async function fullscreenIsNoKey() {
  const page = await openPage();
  await waitForPrompt(page);
  const fullscreen = () => page.evaluate(() => document.fullscreenElement?.id ?? null);
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  await page.click('#stage', { count: 2 });
  await pause(500);  // past the double-click time: a lone click would have counted by now
  checkEqual(await fullscreen(), 'stage', 'a double click switches fullscreen on');
  await page.keyboard.press('F11');
  await pause(200);
  checkEqual(await fullscreen(), null, 'F11 switches it off');
  await page.click('#fullscreen');
  await pause(200);
  checkEqual(await fullscreen(), 'stage', 'the button switches it on');
  checkEqual((await state(page)).graphics, false, 'none of these started the show');
  await closePage(page);
}

async function editedSceneRuns() {
  const page = await openPage();
  await waitForPrompt(page);
  // Typed into the editor: keys there are text, not the show's keys.
  await page.click('#source');
  await page.keyboard.down('Control');
  await page.keyboard.press('Home');
  await page.keyboard.up('Control');
  await page.keyboard.type('iy 007\nw 000 001\n');
  checkEqual((await state(page)).graphics, false, 'typing in the editor starts nothing');
  await page.click('#run');
  await waitForPrompt(page);
  const run = await state(page);
  check(run.stdout.startsWith('Yaw   increment :7\nWind shift   X:0       Y:1\n'),
    `the edited lines are read first: ${JSON.stringify(run.stdout.slice(0, 60))}`);
  await page.keyboard.press('Enter');
  await waitFor(page, () => window.smokedotsPage.state().framesPresented >= 10);
  await closePage(page);
}

async function stoppedSceneShowsItsLine() {
  const page = await openPage();
  await waitForPrompt(page);
  const good = await page.evaluate(() => window.smokedotsPage.editorText());
  // Object number 0 in an od line: status 5 at the line of the picture's first dot.
  const rows = Array.from({ length: 25 }, (_, r) => (r === 3 ? '|    .' : '|'));
  const bad = ['tsx 10', 'm 1', 'od 0', ...rows, ''].join('\n');
  await page.evaluate((text) => window.smokedotsPage.run(text), bad);
  await waitForEnd(page);
  const run = await state(page);
  checkEqual(run.status, 5, 'exit status');
  checkEqual(run.errors.length, 1, 'one error line');
  const screen = await page.evaluate(() => window.smokedotsPage.screenText());
  check(screen.includes(`smokedots: ${run.errors[0]}`), 'the error line is on the text screen');
  const diagnostics = await page.evaluate(() => window.smokedotsPage.diagnostics());
  checkEqual(diagnostics[0]?.line, 7, 'the error is marked at line 7');
  const gutterMark = await page.$eval('#gutter .error', (element) => element.textContent);
  checkEqual(gutterMark, '7', 'the gutter marks line 7');
  const message = await page.evaluate(() => window.smokedotsPage.message());
  check(/status 5 at line 7/.test(message), `message: ${message}`);
  // The last scene that ran comes back with one click.
  await page.click('#message button');
  await waitForPrompt(page);
  checkEqual(await page.evaluate(() => window.smokedotsPage.editorText()), good, 'the last good scene');
  await closePage(page);
}

async function checkerWarningsAtTheirLines() {
  const page = await openPage();
  await waitForPrompt(page);
  // A field written without its leading zeros: the checker's warning at line 2, column 4,
  // shown while typing, before any run.
  await page.click('#source');
  await page.keyboard.down('Control');
  await page.keyboard.press('Home');
  await page.keyboard.up('Control');
  await page.keyboard.type('# edited\nir 2\n');
  await waitFor(page, () => window.smokedotsPage.diagnostics().some((d) => d.line === 2));
  const finding = (await page.evaluate(() => window.smokedotsPage.diagnostics())).find((d) => d.line === 2);
  checkEqual(finding.severity, 'warning', 'severity');
  checkEqual(finding.column, 4, 'column');
  check(/roll increment reads -228.*did you mean 'ir 002'/.test(finding.message), `message: ${finding.message}`);
  checkEqual(await page.$eval('#gutter .warning', (element) => element.textContent), '2', 'the gutter marks line 2');
  const listed = await page.$eval('#diagnostics', (element) => element.innerText);
  check(listed.includes("2:4: warning: roll increment reads -228"), `listed: ${listed}`);
  await closePage(page);
}

async function anyTextKeepsThePageWorking() {
  const page = await openPage();
  await waitForPrompt(page);
  let seed = 7;
  const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
  const alphabet = 'irspyhxwmozt0123456789 ./|\t\r#';
  for (let attempt = 0; attempt < 4; attempt += 1) {
    let text = '';
    for (let i = 0; i < 3000; i += 1) text += random() < 0.05 ? '\n' : alphabet[Math.floor(random() * alphabet.length)];
    await page.evaluate((t) => window.smokedotsPage.run(t, { fps: 0, frames: 20 }), text);
    await waitFor(page, (prompt) => {
      const s = window.smokedotsPage.state();
      return s.ended || s.stdoutTail.endsWith(prompt);
    }, kPrompt);
    if (!(await state(page)).ended) {
      await page.focus('#show');
      await page.keyboard.press('Space');
      await waitForEnd(page);
    }
    const status = (await state(page)).status;
    check([0, 5].includes(status), `status ${status} for a random text`);
  }
  // Too large to run: a message, and the page stays as it was.
  const before = (await state(page)).id;
  for (const [what, text, reason] of [
    ['bytes', '#'.repeat(300 << 10), /too large to run \(307200 bytes; at most 262144\)/],
    ['lines', '#\n'.repeat(30000), /too large to run \(30001 lines; at most 20000\)/],
  ]) {
    await page.evaluate((t) => window.smokedotsPage.run(t), text);
    const message = await page.evaluate(() => window.smokedotsPage.message());
    check(reason.test(message), `too many ${what}: ${message}`);
    checkEqual((await state(page)).id, before, `too many ${what}: no run was started`);
  }
  await closePage(page);
}

async function shareLinkRoundTrips() {
  const page = await openPage();
  await waitForPrompt(page);
  const scene = fs.readFileSync(fromProject('examples/heartbeat.scene'), 'utf8').replace('ir 001', 'ir 003');
  await page.evaluate((text) => window.smokedotsPage.run(text), scene);
  const link = await page.evaluate(() => window.smokedotsPage.share());
  check(link.startsWith(`${server.url}#scene=`), `link: ${link}`);
  const stdout = (await state(page)).stdout;
  await closePage(page);

  // A scene that does not compress into a link is offered as a file instead.
  let seed = 1;
  const noise = Array.from({ length: 16000 }, (_, i) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return i % 60 === 59 ? '\n' : String.fromCharCode(33 + (seed >> 16) % 90);
  }).join('');
  const page2 = await openPage();
  await page2.evaluate((text) => window.smokedotsPage.run(text), noise);
  const long = await page2.evaluate(() => window.smokedotsPage.share());
  check(long.length > 8000, `the noise scene's link is ${long.length} characters`);
  check(/too long for a link .* saved as a file/.test(await page2.evaluate(() => window.smokedotsPage.message())),
    'the message offers the file');
  checkEqual(await page2.evaluate(() => window.location.hash), '', 'the address keeps no fragment');
  await closePage(page2);

  const opened = await openPage(link);
  await waitForPrompt(opened);
  checkEqual(await opened.evaluate(() => window.smokedotsPage.editorText()), scene, 'the scene in the link');
  checkEqual((await state(opened)).stdout, stdout, 'the shown scene');
  await closePage(opened);
}

async function brokenLinksSayWhy() {
  // Compressed as the page's links are, in the page.
  const encodeInPage = async (text) => {
    const page = await openPage();
    const encoded = await page.evaluate(async (t) => {
      const stream = new Blob([t]).stream().pipeThrough(new CompressionStream('deflate'));
      const bytes = new Uint8Array(await new Response(stream).arrayBuffer());
      let binary = '';
      for (const b of bytes) binary += String.fromCharCode(b);
      return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
    }, text);
    await closePage(page);
    return encoded;
  };
  // 4 MiB of one letter: a few KB compressed, too much inflated.
  const bomb = await encodeInPage('a'.repeat(4 << 20));
  const manyLines = await encodeInPage('#\n'.repeat(30000));
  const good = await (async () => {
    const page = await openPage();
    const link = await page.evaluate(() => window.smokedotsPage.share());
    await closePage(page);
    return link.slice(link.indexOf('#scene=') + 7);
  })();
  const cases = [
    ['not base64url', '#scene=%%%not*base64', /not base64url/],
    ['empty', '#scene=', /empty/],
    ['not deflate data', '#scene=SGVsbG8sIHdvcmxkIQ', /damaged/],
    ['cut short', `#scene=${good.slice(0, Math.floor(good.length / 2))}`, /damaged|cut short/],
    ['one character too many', `#scene=${good}A`, /damaged|cut short/],
    ['too large inflated', `#scene=${bomb}`, /larger than/],
    ['too many lines', `#scene=${manyLines}`, /too large \(30001 lines/],
    // Longer than any scene's link, but within what the browser takes as an address (2 MB).
    ['too long', `#scene=${'A'.repeat(1500000)}`, /too long/],
  ];
  for (const [what, fragment, reason] of cases) {
    const page = await openPage(server.url + fragment);
    const message = await page.evaluate(() => window.smokedotsPage.message());
    check(/cannot be opened/.test(message) && reason.test(message), `${what}: message ${JSON.stringify(message)}`);
    // The page goes on with the default scene.
    await waitForPrompt(page);
    check((await page.evaluate(() => window.smokedotsPage.editorText())).startsWith('# galaxy'), `${what}: galaxy`);
    await closePage(page);
  }
  // A broken link opened in a working page keeps the scene that was there.
  const page = await openPage();
  await waitForPrompt(page);
  const id = (await state(page)).id;
  await page.evaluate(() => { window.location.hash = '#scene=AAAA'; });
  await waitFor(page, () => /cannot be opened/.test(window.smokedotsPage.message()));
  checkEqual((await state(page)).id, id, 'the running scene goes on');
  await closePage(page);
}

// What the tests of page_use_tests.mjs are given.
const session = { browser, server, serve, site, openPage, closePage, state, waitFor, waitForPrompt, waitForEnd, native, fromProject };

let ok = false;
try {
  ok = await runTests([
    ['galaxy: frame 150 and the console equal the native program', sameAsNative('galaxy.scene', 150)],
    ['heartbeat: frame 97 and the console equal the native program', sameAsNative('heartbeat.scene', 97)],
    ['the text screen places text as the screen of the PC did', textScreenActsAsThePcScreen],
    ['the ruler knows the fixed columns of every command', rulerKnowsTheColumns],
    ['a key or click starts the show, a key ends it, the report appears', keysStartAndEndTheShow],
    ['fullscreen on a double click, F11 and the button, none of them a key', fullscreenIsNoKey],
    ['an edited scene runs', editedSceneRuns],
    ['a scene that stops shows its error line on the screen and in the editor', stoppedSceneShowsItsLine],
    ['warnings of the scene checker are shown at their lines while editing', checkerWarningsAtTheirLines],
    ['any text keeps the page working', anyTextKeepsThePageWorking],
    ['a share link round-trips', shareLinkRoundTrips],
    ['broken links show a message', brokenLinksSayWhy],
    ['axe finds nothing on first visit, running, after the report and with findings', use.axeFindsNothing(session)],
    ['the focus stays where the user put it and browser keys stay the browser\'s', use.focusStaysWithTheUser(session)],
    ['the keyboard alone reaches every control, runs, ends, edits and shares', use.keyboardOnlyWalk(session)],
    ['bomb links are refused at once without growing the renderer', use.bombLinksCostNothing(session)],
    ['at phone widths nothing is off screen and a tap starts and ends the show', use.phonesSeeEverything(session)],
    ['a lone carriage return and a 0-frame show stay as the native program has them', use.theBytesGivenAreRun(session)],
    ['the player pauses, steps, seeks and links play at once or at a frame', use.thePlayerPausesStepsAndSeeks(session)],
    ['embed mode shows only the screen and a play button', use.embedModeShowsTheScreen(session)],
    ['the page works offline after a visit, and from file:// in one file', use.thePageWorksOffline(session)],
    ['a clip is recorded as WebM, one video frame per show frame, like the native frames', use.aClipIsRecorded(session)],
    ['Lighthouse: accessibility 100, best practices and performance high on the desktop setting', use.lighthouseScores(session)],
    ['findings are underlined, reached with F8 and Shift+F8 and shown on hover', use.findingsAreUnderlined(session)],
    ['the gallery shows every bundled scene with its description and frame 300', use.theGalleryShowsEveryScene(session)],
    ['edits are kept: replaced ones one undo away, drafts offered after a reload, files opened', use.editsAreKept(session)],
    ['a 245 KB paste arrives whole, is one undo step, and its gutter stays on its lines', maker.aLongPasteStaysInStep(session)],
    ['a hidden tab pauses the show and plays it again when seen', maker.aHiddenTabPausesTheShow(session)],
    ['a link or a seek at frame 1 holds the native frame 1; a far frame is asked for', maker.frameOneIsAFrame(session)],
    ['Embed copies an iframe; the embed shows a poster at rest and keeps a heading', maker.embedShowsAPoster(session)],
    ['a .scene dropped on the page opens, an image dropped on the grid is imported', maker.droppedFilesOpen(session)],
    ['the first visit has a hint and the scene format page, kept offline', maker.firstVisitHelps(session)],
    ['without OffscreenCanvas the editor works and a message says why the show does not', maker.noOffscreenCanvasSaysSo(session)],
    ...studioTests({ openPage, closePage, native, waitFor, waitForPrompt }),
    ...makerTests(session),
  ]);
} finally {
  await browser.close();
  server.close();
}
process.exit(ok ? 0 : 1);
