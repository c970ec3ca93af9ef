// How the page's thread keeps up with the person, from the browser's long tasks (tasks of
// 50 ms and more, PerformanceObserver 'longtask') in Debian's chromium at 1280 x 800:
//   typing   while galaxy's paced show plays, 300 characters typed into the editor by real
//            key events, 30 ms apart, with the checker running after each pause
//   paste    a scene of about 245 KB and 18,700 lines pasted with Ctrl+V over the editor's
//            selected text, and the 4 s after it
//   undo     Ctrl+Z once after it (the text before the paste back), and the 4 s after it
//   bare     the same paste into an empty bare text area with the editor's font and lines
//            (the browser's own paste, in one task), and the 4 s after it
// For each: the number of long tasks, the longest, and those over 50 and 200 ms.
// Usage: node web/tests/measure_responsiveness.mjs [SITE]   (default build-web/site)
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium, serve } from './support.mjs';

const project = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.resolve(project, process.argv[2] ?? 'build-web/site');
const galaxy = fs.readFileSync(path.join(project, 'examples/galaxy.scene'), 'utf8');
const browser = await launchChromium(process.env.SMOKEDOTS_CHROMIUM ?? '/usr/bin/chromium');
const server = await serve(site);
const wait = { timeout: 60000, polling: 50 };
await browser.defaultBrowserContext().overridePermissions(server.url.replace(/\/$/, ''),
  ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);

async function openPage() {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  await page.goto(server.url);
  await page.evaluate(() => window.smokedotsPage.ready);
  await page.waitForFunction(() => window.smokedotsPage.state()?.stdoutTail.endsWith('begin.\n\n'), wait);
  await page.evaluate(() => {
    window.longTasks = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.longTasks.push(entry.duration);
    }).observe({ type: 'longtask' });
  });
  return page;
}

async function report(page, what) {
  const tasks = await page.evaluate(() => window.longTasks.splice(0));
  const longest = tasks.length ? Math.max(...tasks) : 0;
  console.log(`${what.padEnd(8)} ${tasks.length} long tasks, the longest ${longest.toFixed(0)} ms; `
    + `over 50 ms: ${tasks.filter((t) => t > 50).length}, over 200 ms: ${tasks.filter((t) => t > 200).length}`);
}

try {
  const typing = await openPage();
  await typing.focus('#show');
  await typing.keyboard.press('Space');
  await typing.waitForFunction(() => window.smokedotsPage.state().framesPresented > 10, wait);
  await typing.click('#source');
  await typing.keyboard.down('Control');
  await typing.keyboard.press('End');
  await typing.keyboard.up('Control');
  await typing.evaluate(() => window.longTasks.splice(0));
  const words = '# a line typed while the show plays\n';
  let typed = '';
  while (typed.length < 300) typed += words;
  await typing.keyboard.type(typed.slice(0, 300), { delay: 30 });
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const playing = await typing.evaluate(() => window.smokedotsPage.state().show);
  await report(typing, 'typing');
  if (playing !== 'playing') console.log(`(the show was ${playing} at the end)`);
  await typing.close();

  let text = galaxy;
  for (let i = 0; text.length < 245000; i += 1) text += `# ${String(i).padStart(10, '0')}\n`;
  const pasting = await openPage();
  await pasting.evaluate((t) => navigator.clipboard.writeText(t), text);
  await pasting.click('#source');
  await pasting.keyboard.down('Control');
  await pasting.keyboard.press('KeyA');
  await pasting.keyboard.press('KeyV');
  await pasting.keyboard.up('Control');
  await pasting.waitForFunction((length) => window.smokedotsPage.editorText().length === length, wait, text.length);
  await new Promise((resolve) => setTimeout(resolve, 4000));
  await report(pasting, 'paste');
  await pasting.keyboard.down('Control');
  await pasting.keyboard.press('KeyZ');
  await pasting.keyboard.up('Control');
  await new Promise((resolve) => setTimeout(resolve, 4000));
  await report(pasting, 'undo');
  if (await pasting.evaluate(() => window.smokedotsPage.editorText()) !== galaxy) {
    console.log('(one Ctrl+Z did not give back the text before the paste)');
  }
  await pasting.close();

  const bare = await browser.newPage();
  await bare.setViewport({ width: 1280, height: 800 });
  await bare.goto(server.url);
  await bare.setContent(`<!doctype html><meta charset="utf-8"><style>
    textarea { font: 13px/18px "DejaVu Sans Mono", monospace; white-space: pre; tab-size: 8; width: 640px;
      height: 60vh; padding: 0.4em; border: 0; resize: none; }</style>
    <textarea id="source" spellcheck="false" wrap="off" autocapitalize="off" autocomplete="off"></textarea>`);
  await bare.evaluate((t) => navigator.clipboard.writeText(t), text);
  await bare.click('#source');
  await bare.evaluate(() => {
    window.longTasks = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.longTasks.push(entry.duration);
    }).observe({ type: 'longtask' });
  });
  await bare.keyboard.down('Control');
  await bare.keyboard.press('KeyV');
  await bare.keyboard.up('Control');
  await bare.waitForFunction((length) => document.getElementById('source').value.length === length, wait, text.length);
  await new Promise((resolve) => setTimeout(resolve, 4000));
  await report(bare, 'bare');
  await bare.close();
} finally {
  await browser.close();
  server.close();
}
