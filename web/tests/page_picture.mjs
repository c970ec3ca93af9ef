// The README's picture of the page: galaxy three seconds into its show, with the editor's
// cursor on the wind line so that the ruler shows its columns.
// Usage: node web/tests/page_picture.mjs OUTPUT.png   (the site from build-web/site)
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium, serve } from './support.mjs';

const project = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const output = path.resolve(process.argv[2] ?? 'docs/web-page.png');
const server = await serve(path.join(project, 'build-web/site'));
const browser = await launchChromium(process.env.SMOKEDOTS_CHROMIUM ?? '/usr/bin/chromium');
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  await page.goto(server.url);
  await page.evaluate(() => window.smokedotsPage.ready);
  await page.waitForFunction(() => window.smokedotsPage.state()?.stdoutTail.endsWith('begin.\n\n'));
  await page.keyboard.press('Space');
  await new Promise((resolve) => setTimeout(resolve, 3000));
  await page.evaluate(() => {
    const source = document.getElementById('source');
    const at = source.value.indexOf('w 001 000') + 3;
    source.focus();
    source.setSelectionRange(at, at);
    source.dispatchEvent(new Event('select'));
  });
  await new Promise((resolve) => setTimeout(resolve, 200));
  await page.screenshot({ path: output });
  console.log(`page_picture: ${output}`);
} finally {
  await browser.close();
  server.close();
}
