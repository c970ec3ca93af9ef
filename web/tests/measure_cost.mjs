// What the page costs the machine, measured from outside in Debian's chromium (headless,
// no graphics processor): the CPU time of the renderer and GPU processes (the protocol's
// SystemInfo.getProcessInfo) over a stretch of wall time, as a share of one core, for the
// page waiting at the prompt, the paced galaxy show (70 frames a second), the page after
// the report, and, as an anchor, the same browser playing the show's own recording (a
// 960 x 720 WebM the native program writes) in a <video>; at 1280 x 800 and at
// 1920 x 1080 with 2 device pixels per pixel.
// Usage: node web/tests/measure_cost.mjs [SECONDS]   (default 10; after tools/build-web.sh
// and cmake --build build)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium, serve } from './support.mjs';

const project = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const seconds = Number(process.argv[2] ?? 10);
const site = path.resolve(project, process.env.SMOKEDOTS_SITE ?? 'build-web/site');
const native = path.resolve(project, process.env.SMOKEDOTS_NATIVE ?? 'build/smokedots');
const wait = { timeout: 60000, polling: 100 };

// The anchor: galaxy's first 20 seconds as the native program records them, in a page of
// its own beside the site.
const anchorFolder = fs.mkdtempSync(path.join(os.tmpdir(), 'smokedots-cost-'));
execFileSync(native, ['--display=none', '--fps=0', '--frames=1400', '--record-scale=3',
  `--record=${anchorFolder}/show.webm`, path.join(project, 'examples/galaxy.scene')], { stdio: 'ignore' });
fs.writeFileSync(`${anchorFolder}/index.html`, '<!doctype html><title>video</title>' +
  '<video src="show.webm" muted loop autoplay playsinline style="width:960px;height:720px"></video>');

const browser = await launchChromium(process.env.SMOKEDOTS_CHROMIUM ?? '/usr/bin/chromium');
const session = await browser.target().createCDPSession();
const cpu = async () => {
  const { processInfo } = await session.send('SystemInfo.getProcessInfo');
  const sum = (type) => processInfo.filter((p) => p.type === type).reduce((t, p) => t + p.cpuTime, 0);
  return { renderer: sum('renderer'), gpu: sum('GPU') };
};
async function share(stretchSeconds) {
  const before = await cpu();
  const started = Date.now();
  await new Promise((resolve) => setTimeout(resolve, stretchSeconds * 1000));
  const after = await cpu();
  const wall = (Date.now() - started) / 1000;
  const renderer = (after.renderer - before.renderer) / wall;
  const gpu = (after.gpu - before.gpu) / wall;
  return `${(100 * (renderer + gpu)).toFixed(1)} % (renderer ${(100 * renderer).toFixed(1)} + GPU ${(100 * gpu).toFixed(1)})`;
}

const siteServer = await serve(site);
const anchorServer = await serve(anchorFolder);
try {
  for (const [width, height, ratio] of [[1280, 800, 1], [1920, 1080, 2]]) {
    const page = await browser.newPage();
    await page.setViewport({ width, height, deviceScaleFactor: ratio });
    await page.goto(siteServer.url);
    await page.evaluate(() => window.smokedotsPage.ready);
    await page.waitForFunction(() => window.smokedotsPage.state()?.stdoutTail.endsWith('begin.\n\n'), wait);
    const size = `${width} x ${height} x ${ratio}`;
    console.log(`${size}  at the prompt:      ${await share(seconds)}`);
    await page.focus('#show');
    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.smokedotsPage.state().framesPresented > 10, wait);
    const framesBefore = await page.evaluate(() => window.smokedotsPage.state().framesPresented);
    const started = Date.now();
    const paced = await share(seconds);
    const frames = (await page.evaluate(() => window.smokedotsPage.state().framesPresented)) - framesBefore;
    console.log(`${size}  paced show:         ${paced}, ${(frames / ((Date.now() - started) / 1000)).toFixed(1)} frames/s`);
    await page.keyboard.press('KeyQ');
    await page.waitForFunction(() => window.smokedotsPage.state().ended, wait);
    console.log(`${size}  after the report:   ${await share(seconds)}`);
    await page.close();
    const video = await browser.newPage();
    await video.setViewport({ width, height, deviceScaleFactor: ratio });
    await video.goto(anchorServer.url);
    await video.waitForFunction(() => document.querySelector('video').currentTime > 0.5, wait);
    console.log(`${size}  its WebM in <video>: ${await share(seconds)}`);
    await video.close();
  }
} finally {
  await browser.close();
  siteServer.close();
  anchorServer.close();
  fs.rmSync(anchorFolder, { recursive: true, force: true });
}
