// What the page costs the machine, measured from outside in Debian's chromium (headless,
// no graphics processor): the CPU time of the renderer and GPU processes (the protocol's
// SystemInfo.getProcessInfo) over a stretch of wall time, as a share of one core, for the
// page waiting at the prompt, the paced galaxy show (70 frames a second), the page after
// the report, and, as an anchor, the same browser playing the show's own recording (a
// 960 x 720 WebM the native program writes) in a <video>; at 1280 x 800 and at
// 1920 x 1080 with 2 device pixels per pixel. The floor of the paced show is measured in
// the same run, before and after each show: a page whose worker writes a changing 320 x 200 picture
// into an OffscreenCanvas 70 times a second (one deadline a frame, counted from the
// start), the canvas shown at the size of the page's screen; the show's cost is given as a
// multiple of the floor's mean. Shows and floors alternate over ROUNDS rounds, each measured
// after its first 3 seconds (the show's start, its module compiled to faster code by the
// browser, is given apart).
// Usage: node web/tests/measure_cost.mjs [SECONDS] [ROUNDS]   (default 10 and 3; after
// tools/build-web.sh and cmake --build build)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium, serve } from './support.mjs';

const project = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const seconds = Number(process.argv[2] ?? 10);
const rounds = Number(process.argv[3] ?? 3);
const settleSeconds = 3;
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
// The floor: ?width=W&height=H gives the canvas's shown size.
fs.writeFileSync(`${anchorFolder}/floor.html`, `<!doctype html><title>floor</title>
<body style="margin:0;background:#000"><canvas id="c" width="320" height="200" style="image-rendering:pixelated"></canvas>
<script>
const query = new URLSearchParams(location.search);
const canvas = document.getElementById('c');
canvas.style.width = query.get('width') + 'px';
canvas.style.height = query.get('height') + 'px';
const worker = new Worker(URL.createObjectURL(new Blob([\`
self.onmessage = ({ data: { canvas } }) => {
  const context = canvas.getContext('2d', { alpha: false });
  const image = context.createImageData(320, 200);
  const started = performance.now();
  let frame = 0;
  const present = () => {
    frame += 1;
    const data = image.data;
    for (let i = 0; i < data.length; i += 4) { data[i] = (frame + i) & 255; data[i + 3] = 255; }
    context.putImageData(image, 0, 0);
    setTimeout(present, Math.max(0, Math.ceil(started + (frame * 1000) / 70 - performance.now())));
  };
  present();
};\`], { type: 'text/javascript' })));
const offscreen = canvas.transferControlToOffscreen();
worker.postMessage({ canvas: offscreen }, [offscreen]);
</script>`);

const browser = await launchChromium(process.env.SMOKEDOTS_CHROMIUM ?? '/usr/bin/chromium');
const session = await browser.target().createCDPSession();
// CPU time of each process by its id, so a process that ends between two readings (a closed
// page's renderer) does not count against the stretch.
const cpu = async () => {
  const { processInfo } = await session.send('SystemInfo.getProcessInfo');
  return new Map(processInfo.map((p) => [p.id, p]));
};
const spent = (before, after, type) => [...after.values()]
  .filter((p) => p.type === type && before.has(p.id))
  .reduce((total, p) => total + p.cpuTime - before.get(p.id).cpuTime, 0);
async function measured(stretchSeconds) {
  const before = await cpu();
  const started = Date.now();
  await new Promise((resolve) => setTimeout(resolve, stretchSeconds * 1000));
  const after = await cpu();
  const wall = (Date.now() - started) / 1000;
  const renderer = spent(before, after, 'renderer') / wall;
  const gpu = spent(before, after, 'GPU') / wall;
  return { total: renderer + gpu,
    text: `${(100 * (renderer + gpu)).toFixed(1)} % (renderer ${(100 * renderer).toFixed(1)} + GPU ${(100 * gpu).toFixed(1)})` };
}
const share = async (stretchSeconds) => (await measured(stretchSeconds)).text;

// The floor page at the shown size, measured over seconds.
async function floor(width, height, ratio, shown) {
  const tab = await browser.newPage();
  await tab.setViewport({ width, height, deviceScaleFactor: ratio });
  await tab.goto(`${anchorServer.url}floor.html?width=${shown.width}&height=${shown.height}`);
  await new Promise((resolve) => setTimeout(resolve, settleSeconds * 1000));
  const result = await measured(seconds);
  await tab.close();
  return result;
}

const siteServer = await serve(site);
const anchorServer = await serve(anchorFolder);
try {
  for (const [width, height, ratio] of [[1280, 800, 1], [1920, 1080, 2]]) {
    const openSite = async () => {
      const opened = await browser.newPage();
      await opened.setViewport({ width, height, deviceScaleFactor: ratio });
      await opened.goto(siteServer.url);
      await opened.evaluate(() => window.smokedotsPage.ready);
      await opened.waitForFunction(() => window.smokedotsPage.state()?.stdoutTail.endsWith('begin.\n\n'), wait);
      return opened;
    };
    const size = `${width} x ${height} x ${ratio}`;
    // The screen's size on the page, for the floor, measured with no other page open.
    const probe = await openSite();
    const shown = await probe.$eval('#screen', (canvas) => {
      const box = canvas.getBoundingClientRect();
      return { width: Math.round(box.width), height: Math.round(box.height) };
    });
    await probe.close();
    // Floors and shows interleaved, a floor before and after each show, so that the
    // machine's drift over the run weighs on both alike.
    const floors = [await floor(width, height, ratio, shown)];
    console.log(`${size}  worker floor (${shown.width} x ${shown.height}): ${floors[0].text}`);
    const shows = [];
    for (let round = 1; round <= rounds; round += 1) {
      const page = await openSite();
      if (round === 1) console.log(`${size}  at the prompt:      ${await share(seconds)}`);
      await page.focus('#show');
      await page.keyboard.press('Space');
      await page.waitForFunction(() => window.smokedotsPage.state().framesPresented > 10, wait);
      // The first seconds of a show include the module's compilation to faster code in
      // the browser's own threads: given apart, as the cost of starting.
      const starting = await measured(settleSeconds);
      if (round === 1) console.log(`${size}  the show's first ${settleSeconds} s: ${starting.text}`);
      // The rate from the worker's news of its frames (once a second, with their time).
      const news = () => page.evaluate(() => {
        const { framesPresented, lastPresentMs } = window.smokedotsPage.state();
        return { framesPresented, lastPresentMs };
      });
      const before = await news();
      const paced = await measured(seconds);
      const after = await news();
      const rate = (1000 * (after.framesPresented - before.framesPresented)) / (after.lastPresentMs - before.lastPresentMs);
      shows.push(paced);
      console.log(`${size}  paced show:         ${paced.text}, ${rate.toFixed(1)} frames/s`);
      await page.keyboard.press('KeyQ');
      await page.waitForFunction(() => window.smokedotsPage.state().ended, wait);
      if (round === 1) console.log(`${size}  after the report:   ${await share(seconds)}`);
      await page.close();
      floors.push(await floor(width, height, ratio, shown));
      console.log(`${size}  worker floor again: ${floors[round].text}`);
      const around = (floors[round - 1].total + floors[round].total) / 2;
      console.log(`${size}  paced show / the floors around it: ${(paced.total / around).toFixed(2)}`);
    }
    const mean = (list) => list.reduce((sum, item) => sum + item.total, 0) / list.length;
    console.log(`${size}  paced show / floor over ${rounds} rounds: ${(mean(shows) / mean(floors)).toFixed(2)}`
      + ` (${(100 * mean(shows)).toFixed(2)} % against ${(100 * mean(floors)).toFixed(2)} %)`);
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
