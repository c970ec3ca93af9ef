// What presenting a 320 x 200 picture 70 times a second costs the machine by itself, with
// no module and none of the page: a bare page whose timer keeps the show's pace (one
// deadline a frame, counted from the start) and changes every pixel of the picture each
// time, measured like measure_cost.mjs (renderer and GPU process CPU time from the
// protocol's SystemInfo.getProcessInfo, as a share of one core) in Debian's chromium
// (headless, no graphics processor), with the canvas shown at the page's own size
// (699 x 524 at 1280 x 800, 960 x 720 at 1920 x 1080 x 2). Ways of presenting compared:
//   timer           the timer alone, nothing drawn
//   2d              a 2D canvas written with putImageData at each deadline (the page's way)
//   2d-unscaled     the same canvas shown at its own 320 x 200, not stretched
//   2d-at-refresh   the writes deferred to the next animation frame (at most one a refresh)
//   bitmaprenderer  an OffscreenCanvas's bitmap handed to a bitmaprenderer canvas
//   webgl           the palette indices uploaded as a texture, coloured by a shader
// Usage: node web/tests/measure_canvas_floor.mjs [SECONDS]   (default 8; after npm ci)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchChromium, serve } from './support.mjs';

const seconds = Number(process.argv[2] ?? 8);
const ways = ['timer', '2d', '2d-unscaled', '2d-at-refresh', 'bitmaprenderer', 'webgl'];

const page = `<!doctype html><title>floor</title><body style="margin:0;background:#000">
<canvas id="c" width="320" height="200" style="image-rendering:pixelated"></canvas>
<script>
const query = new URLSearchParams(location.search);
const way = query.get('way');
const canvas = document.getElementById('c');
canvas.style.width = way === '2d-unscaled' ? '320px' : query.get('width') + 'px';
canvas.style.height = way === '2d-unscaled' ? '200px' : query.get('height') + 'px';
const indices = new Uint8Array(320 * 200);
let context, image, offscreen, offscreenContext, gl;
if (way === 'webgl') {
  gl = canvas.getContext('webgl', { alpha: false, antialias: false });
  const shader = (type, text) => {
    const s = gl.createShader(type); gl.shaderSource(s, text); gl.compileShader(s); return s;
  };
  const program = gl.createProgram();
  gl.attachShader(program, shader(gl.VERTEX_SHADER, 'attribute vec2 p; varying vec2 t;' +
    'void main() { t = vec2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5); gl_Position = vec4(p, 0.0, 1.0); }'));
  gl.attachShader(program, shader(gl.FRAGMENT_SHADER, 'precision mediump float; varying vec2 t;' +
    'uniform sampler2D indices; uniform sampler2D palette; void main() {' +
    'float i = texture2D(indices, t).r; gl_FragColor = texture2D(palette, vec2((i * 255.0 + 0.5) / 256.0, 0.5)); }'));
  gl.linkProgram(program);
  gl.useProgram(program);
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
  const texture = (unit) => {
    gl.activeTexture(gl.TEXTURE0 + unit);
    gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
    for (const name of [gl.TEXTURE_MIN_FILTER, gl.TEXTURE_MAG_FILTER]) gl.texParameteri(gl.TEXTURE_2D, name, gl.NEAREST);
    for (const name of [gl.TEXTURE_WRAP_S, gl.TEXTURE_WRAP_T]) gl.texParameteri(gl.TEXTURE_2D, name, gl.CLAMP_TO_EDGE);
  };
  texture(1);
  const palette = new Uint8Array(1024).map((_, i) => (i % 4 === 3 ? 255 : (i * 7) & 255));
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 256, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, palette);
  texture(0);
  gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.LUMINANCE, 320, 200, 0, gl.LUMINANCE, gl.UNSIGNED_BYTE, indices);
  gl.uniform1i(gl.getUniformLocation(program, 'indices'), 0);
  gl.uniform1i(gl.getUniformLocation(program, 'palette'), 1);
  gl.viewport(0, 0, 320, 200);
} else if (way === 'bitmaprenderer') {
  context = canvas.getContext('bitmaprenderer');
  offscreen = new OffscreenCanvas(320, 200);
  offscreenContext = offscreen.getContext('2d', { alpha: false });
  image = offscreenContext.createImageData(320, 200);
} else {
  context = canvas.getContext('2d', { alpha: false });
  image = context.createImageData(320, 200);
}
let frame = 0;
let refreshPending = false;
const started = performance.now();
function present() {
  frame += 1;
  if (way === 'webgl') {
    for (let i = 0; i < indices.length; i++) indices[i] = (frame + i) & 255;
    gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 320, 200, gl.LUMINANCE, gl.UNSIGNED_BYTE, indices);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  } else if (way !== 'timer') {
    const data = image.data;
    for (let i = 0; i < data.length; i += 4) { data[i] = (frame + i) & 255; data[i + 3] = 255; }
    if (way === 'bitmaprenderer') {
      offscreenContext.putImageData(image, 0, 0);
      context.transferFromImageBitmap(offscreen.transferToImageBitmap());
    } else if (way === '2d-at-refresh') {
      if (!refreshPending) {
        refreshPending = true;
        requestAnimationFrame(() => { refreshPending = false; context.putImageData(image, 0, 0); });
      }
    } else {
      context.putImageData(image, 0, 0);
    }
  }
  const deadline = started + (frame * 1000) / 70;
  setTimeout(present, Math.max(0, Math.ceil(deadline - performance.now())));
}
present();
</script>`;

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'smokedots-floor-'));
fs.writeFileSync(path.join(folder, 'index.html'), page);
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
const server = await serve(folder);
try {
  for (const [width, height, ratio, shownWidth, shownHeight] of [[1280, 800, 1, 699, 524], [1920, 1080, 2, 960, 720]]) {
    for (const way of ways) {
      const tab = await browser.newPage();
      await tab.setViewport({ width, height, deviceScaleFactor: ratio });
      await tab.goto(`${server.url}?way=${way}&width=${shownWidth}&height=${shownHeight}`);
      await new Promise((resolve) => setTimeout(resolve, 1000));
      const before = await cpu();
      const started = Date.now();
      await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
      const after = await cpu();
      const wall = (Date.now() - started) / 1000;
      const renderer = (100 * spent(before, after, 'renderer')) / wall;
      const gpu = (100 * spent(before, after, 'GPU')) / wall;
      console.log(`${width} x ${height} x ${ratio}  ${way.padEnd(15)} ${(renderer + gpu).toFixed(1)} % ` +
        `(renderer ${renderer.toFixed(1)} + GPU ${gpu.toFixed(1)})`);
      await tab.close();
    }
  }
} finally {
  await browser.close();
  server.close();
  fs.rmSync(folder, { recursive: true, force: true });
}
