// The time of a frame inside the page, in Debian's chromium (headless): performance.now()
// at the first and the last of 1,000 unpaced frames of galaxy (--fps=0: every frame as
// soon as the one before it, the page still drawn and yielded to every 50 ms), five runs,
// and the frame rate of a paced show (--fps=70) over 700 frames.
// Usage: node web/tests/measure_frames.mjs [SITE...]   (default build-web/site)
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium, serve } from './support.mjs';

const project = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const sites = process.argv.length > 2 ? process.argv.slice(2) : ['build-web/site'];
const scene = fs.readFileSync(path.join(project, 'examples/galaxy.scene'), 'utf8');
const browser = await launchChromium(process.env.SMOKEDOTS_CHROMIUM ?? '/usr/bin/chromium');
const wait = { timeout: 120000, polling: 100 };

async function show(page, options) {
  await page.evaluate((text, o) => window.smokedotsPage.run(text, o), scene, options);
  await page.waitForFunction(() => window.smokedotsPage.state().stdoutTail.endsWith('begin.\n\n'), wait);
  await page.focus('#show');  // the show's keys reach it only while it has the focus
  await page.keyboard.press('Space');
  await page.waitForFunction(() => window.smokedotsPage.state().ended, wait);
  const s = await page.evaluate(() => window.smokedotsPage.state());
  return { msPerFrame: (s.lastPresentMs - s.firstPresentMs) / (s.framesPresented - 1), stdout: await page.evaluate(() => window.smokedotsPage.stdout()) };
}

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
try {
  for (const site of sites) {
    const server = await serve(path.resolve(project, site));
    const page = await browser.newPage();
    await page.goto(server.url);
    await page.evaluate(() => window.smokedotsPage.ready);
    const unpaced = [];
    for (let i = 0; i < 5; i += 1) unpaced.push((await show(page, { fps: 0, frames: 1000 })).msPerFrame);
    const paced = await show(page, { fps: 70, frames: 700 });
    const reported = /(\d+\.\d+)high:/.exec(paced.stdout)[1];
    const target = await page.evaluate(() => window.smokedotsPage.smokeStepTarget());
    console.log(`${site} (smoke step on ${target}): unpaced ${median(unpaced).toFixed(3)} ms a frame (median of ` +
      `${unpaced.map((v) => v.toFixed(3)).join(', ')}), ${(1000 / median(unpaced)).toFixed(0)} frames/s; ` +
      `paced at 70: ${(1000 / paced.msPerFrame).toFixed(2)} frames/s by performance.now, ` +
      `${reported} in the show's own report`);
    await page.close();
    server.close();
  }
} finally {
  await browser.close();
}
