// What the browser tests share: a static server for the site on the loopback, Debian's
// chromium driven through puppeteer-core (no browser of its own is downloaded), the native
// program's output for comparison, and a small runner that prints one line per test and a
// closing count.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.scene': 'text/plain; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

// Serves folder on 127.0.0.1 at a free port; resolves to { url, close }.
export function serve(folder) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    const pathname = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(root, pathname.endsWith('/') ? `${pathname}index.html` : pathname);
    if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404).end('not found');
      return;
    }
    response.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] ?? 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => {
          server.close();
          server.closeAllConnections();
        },
      });
    });
  });
}

export async function launchChromium(executablePath) {
  const args = ['--headless=new', '--disable-gpu', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run'];
  // Chromium's sandbox cannot run as root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'smokedots-chromium-'));
  const browser = await puppeteer.launch({ executablePath, headless: true, args, userDataDir });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  };
  return browser;
}

// The RGB bytes of a PNG file's pixels.
export function pngRgb(png) {
  return execFileSync('/usr/bin/python3', ['-c',
    'import io, sys\nfrom PIL import Image\n' +
    'sys.stdout.buffer.write(Image.open(io.BytesIO(sys.stdin.buffer.read())).convert("RGB").tobytes())'],
  { input: png });
}

// The native program's standard output, the palette indices of its last frame and the
// frame's colours.
export function nativeShow(program, scenePath, frames) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'smokedots-native-'));
  const png = path.join(folder, 'last.png');
  try {
    const stdout = execFileSync(program,
      ['--display=none', '--fps=0', `--frames=${frames}`, `--screenshot=${png}`, scenePath],
      { stdio: ['ignore', 'pipe', 'pipe'] });
    const indices = execFileSync('/usr/bin/python3', ['-c',
      'import sys\nfrom PIL import Image\nimage = Image.open(sys.argv[1])\n' +
      'assert image.mode == "P" and image.size == (320, 200)\nsys.stdout.buffer.write(image.tobytes())',
      png]);
    return { stdout: stdout.toString('latin1'), indices, rgb: pngRgb(fs.readFileSync(png)) };
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

export class AssertionError extends Error {}

export function check(condition, message) {
  if (!condition) throw new AssertionError(message);
}

export function checkEqual(actual, expected, what) {
  if (actual !== expected) {
    throw new AssertionError(`${what}: expected ${JSON.stringify(expected)}, got ${JSON.stringify(actual)}`);
  }
}

// Runs the tests one after another; prints "web tests: N passed, M failed" at the end.
// SMOKEDOTS_WEB_ONLY (a regular expression) runs only the tests whose names match it.
export async function runTests(allTests) {
  const only = process.env.SMOKEDOTS_WEB_ONLY ? new RegExp(process.env.SMOKEDOTS_WEB_ONLY) : null;
  const tests = only ? allTests.filter(([name]) => only.test(name)) : allTests;
  let passed = 0;
  let failed = 0;
  for (const [name, test] of tests) {
    const started = Date.now();
    try {
      await test();
      passed += 1;
      console.log(`ok    ${name} (${Date.now() - started} ms)`);
    } catch (error) {
      failed += 1;
      const text = error instanceof AssertionError ? error.message : String(error.stack);
      console.log(`FAIL  ${name}: ${text.length > 2000 ? `${text.slice(0, 2000)}...` : text}`);
    }
  }
  console.log(`web tests: ${passed} passed, ${failed} failed`);
  return failed === 0;
}
