import fs from 'node:fs';
import { launchChromium, serve } from '/work/wt/web-worker/web/tests/support.mjs';
const server = await serve(process.env.SITE ?? '/work/wt/web-worker/build-web/site');
const browser = await launchChromium('/usr/bin/chromium');
const page = await browser.newPage();
page.on('console', (m) => console.log('page:', m.text()));
await page.setViewport({ width: 1280, height: 900 });
await browser.defaultBrowserContext().overridePermissions(server.url.replace(/\/$/, ''), ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
await page.goto(server.url);
await page.evaluate(() => window.smokedotsPage.ready);
const galaxy = fs.readFileSync('/work/wt/web-worker/examples/galaxy.scene', 'utf8');
let text = galaxy; for (let i = 0; text.length < Number(process.argv[2] ?? 245000); i++) text += `# ${String(i).padStart(10, '0')}\n`;
console.log(text.split('\n').length, 'lines', text.length);
await page.evaluate(async (t, process_mode) => {
  const tasks = [];
  new PerformanceObserver((l) => { for (const e of l.getEntries()) tasks.push(Math.round(e.duration)); }).observe({ type: 'longtask' });
  await navigator.clipboard.writeText(t);
  const s = document.getElementById('source'); s.focus(); s.select();
  if (process_mode === 'noinput') window.addEventListener('input', (e) => e.stopImmediatePropagation(), true);
  if (process_mode === 'noselect') document.addEventListener('selectionchange', (e) => e.stopImmediatePropagation(), true);
  if (process_mode === 'empty') { s.value = ''; }
  if (process_mode === 'caretend') { s.setSelectionRange(s.value.length, s.value.length); }
  if (process_mode === 'caretstart') { s.setSelectionRange(0, 0); }
  const wrap = (obj, name, label) => { const o = obj[name].bind(obj); obj[name] = (...a) => { const t0 = performance.now(); const r = o(...a); const d = performance.now() - t0; if (d > 20) console.log(label, Math.round(d)); return r; }; };
  window.tasks = tasks;
}, text, process.argv[3] ?? '');
const cdp = await page.createCDPSession();
await cdp.send('Profiler.enable');
await cdp.send('Profiler.setSamplingInterval', { interval: 500 });
await cdp.send('Profiler.start');
const t0 = Date.now();
await page.keyboard.down('Control'); await page.keyboard.press('KeyV'); await page.keyboard.up('Control');
const after = await page.evaluate(async () => { await new Promise((r) => setTimeout(r, 4000)); return { tasks: window.tasks, length: document.getElementById('source').value.length }; });
console.log('wall', Date.now() - t0);
const { profile } = await cdp.send('Profiler.stop');
const self = new Map(); const dt = profile.timeDeltas; const counts = new Map();
for (let i = 0; i < profile.samples.length; i++) counts.set(profile.samples[i], (counts.get(profile.samples[i]) ?? 0) + (dt[i] ?? 0));
for (const n of profile.nodes) { const k = `${n.callFrame.functionName} ${n.callFrame.url.split('/').pop()}:${n.callFrame.lineNumber}`; self.set(k, (self.get(k) ?? 0) + (counts.get(n.id) ?? 0)); }
console.log([...self].sort((a, b) => b[1] - a[1]).slice(0, 16).map(([k, v]) => `${(v / 1000).toFixed(0).padStart(7)} ms ${k}`).join('\n'));
const r = after;
console.log(JSON.stringify(r));
await browser.close(); server.close();
