// How soon a studio change reaches the screen: galaxy's show runs paced until it has
// reached a frame, then one setting changes through its control (a value of the yaw
// increment: the structure stays, so the new run goes on from the frame reached, running
// the frames before it unseen); the time from the change to the new run's first frame.
// Usage: node web/tests/measure_studio.mjs [SITE]   (default build-web/site)
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium, serve } from './support.mjs';

const project = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.resolve(project, process.argv[2] ?? 'build-web/site');
const scene = fs.readFileSync(path.join(project, 'examples/galaxy.scene'), 'utf8');
const browser = await launchChromium(process.env.SMOKEDOTS_CHROMIUM ?? '/usr/bin/chromium');
const server = await serve(site);
const wait = { timeout: 120000, polling: 20 };

try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 900 });
  await page.goto(server.url);
  await page.evaluate(() => window.smokedotsPage.ready);
  for (const frame of [70, 350, 1050, 2100]) {
    const latencies = [];
    for (let run = 0; run < 3; run += 1) {
      await page.evaluate((text) => window.smokedotsPage.run(text), scene);
      await page.waitForFunction(() => window.smokedotsPage.state().stdoutTail.endsWith('begin.\n\n'), wait);
      await page.focus('#show');
      await page.keyboard.press('Space');
      await page.waitForFunction((f) => window.smokedotsPage.state().frame >= f, wait, frame);
      const latency = await page.evaluate((value) => new Promise((resolve) => {
        const before = window.smokedotsPage.state().id;
        const input = document.querySelector('input[type=number][data-setting="iy"]');
        const changed = performance.now();
        input.value = String(value);
        input.dispatchEvent(new Event('change', { bubbles: true }));
        const poll = () => {
          const s = window.smokedotsPage.state();
          if (s.id !== before && s.firstPresentMs !== undefined) resolve(s.firstPresentMs - changed);
          else setTimeout(poll, 1);
        };
        poll();
      }), 3 + run);
      latencies.push(latency);
    }
    latencies.sort((a, b) => a - b);
    console.log(`change at frame ${frame}: first new frame after ${latencies.map((l) => l.toFixed(1)).join(', ')} ms (median ${latencies[1].toFixed(1)})`);
  }
} finally {
  await browser.close();
  server.close();
}
