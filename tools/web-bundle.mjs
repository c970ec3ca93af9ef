// The last steps of the web site's build (tools/build-web.sh): the service worker's list of
// files and version, and smokedots.html, the whole page in one file (the module and the
// workers' script, the page's scripts and style, the bundled scenes) that works when opened from file://, where
// a browser loads no module script or WebAssembly file beside the page.
// Usage: node tools/web-bundle.mjs SITE
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

const site = process.argv[2];
const read = (name) => fs.readFileSync(path.join(site, name), 'utf8');

function filesOf(folder, prefix = '') {
  return fs.readdirSync(path.join(site, folder), { withFileTypes: true }).flatMap((entry) => {
    const name = path.posix.join(prefix, entry.name);
    return entry.isDirectory() ? filesOf(path.join(folder, entry.name), name) : [name];
  });
}

// The service worker: every file of the site (and the folder's own address) under a
// version that changes with their contents.
const files = filesOf('.').filter((name) => name !== 'sw.js' && name !== 'smokedots.html').sort();
const hash = crypto.createHash('sha256');
for (const name of files) hash.update(name).update(fs.readFileSync(path.join(site, name)));
const worker = read('sw.js')
  .replace("'SMOKEDOTS_SITE_VERSION'", JSON.stringify(hash.digest('hex').slice(0, 16)))
  .replace('SMOKEDOTS_SITE_FILES', JSON.stringify(['./', ...files]));
fs.writeFileSync(path.join(site, 'sw.js'), worker);

// A module and those it imports as one script: each module's body in a function of its
// own, its imports taken from the modules before it, its exports returned.
function bundle(entry) {
  const modules = new Map();  // name -> { imports: [[names, from]], exports, body }, dependencies first
  const loading = new Set();
  function load(name) {
    if (modules.has(name) || loading.has(name)) return;
    loading.add(name);
    const source = read(name);
    const imports = [];
    // A module is named by its path in the site; imports are relative to the importing one.
    const body = source.replace(/^import \{([^}]*)\} from '(\.\.?\/[\w./]+)';\n/gm, (_, names, from) => {
      imports.push([names.split(',').map((n) => n.trim()).filter(Boolean),
        path.posix.normalize(path.posix.join(path.posix.dirname(name), from))]);
      return '';
    });
    const exports = [...body.matchAll(/^export (?:async function|function|class|const|let) (\w+)/gm)].map((m) => m[1]);
    for (const [, from] of imports) load(from);
    modules.set(name, { imports, exports, body: body.replace(/^export /gm, '') });
  }
  load(entry);
  let script = 'const smokedotsModules = {};\n';
  for (const [name, { imports, exports, body }] of modules) {
    const taken = imports.map(([names, from]) => `const { ${names.join(', ')} } = smokedotsModules['${from}'];\n`).join('');
    script += `smokedotsModules['${name}'] = (() => {\n${taken}${body}\nreturn { ${exports.join(', ')} };\n})();\n`;
  }
  return script;
}
const script = bundle('app.js');
// The workers' script (show_worker.js in the site): the module inside it, its loader, and
// the service started at once.
const workerScript = `globalThis.smokedotsInline = { wasm: ${JSON.stringify(
  fs.readFileSync(path.join(site, 'smokedots.wasm')).toString('base64'))} };\n${read('smokedots.js')}\n${
  bundle('show_service.js')}smokedotsModules['show_service.js'].serveShow(self);\n`;

const scenes = JSON.parse(read('scenes/index.json'));
const inline = {
  worker: workerScript,
  files: Object.fromEntries([['scenes/index.json', read('scenes/index.json')],
    ...scenes.map((name) => [`scenes/${name}`, read(`scenes/${name}`)])]),
};
const inScript = (text) => text.replace(/<\/script/gi, '<\\/script');
let page = read('index.html')
  .replace(/<link rel="icon"[^>]*>/, '<link rel="icon" href="data:,">')
  .replace(/<link rel="manifest"[^>]*>\n/, '')
  .replace(/<link rel="stylesheet" href="([\w./]+)">/g, (_, sheet) => `<style>\n${read(sheet)}</style>`)
  .replace('<script type="module" src="app.js"></script>\n', '')
  .replace(/<script>\n  \/\/ Opened as a file[\s\S]*?<\/script>\n/, '');
page = page.replace('</body>', () => `<script>globalThis.smokedotsInline = ${inScript(JSON.stringify(inline))};</script>
<script>\n${inScript(script)}</script>
</body>`);
fs.writeFileSync(path.join(site, 'smokedots.html'), page);
