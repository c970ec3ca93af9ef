// The scene format page of the web site (scene-format.html), made from
// docs/scene-format.md when the site is built (tools/build-web.sh), so that the page's
// visitors learn the format without the repository, online or from the offline copy.
// The Markdown the document uses is all it reads: headings, paragraphs, lists, tables,
// code blocks (indented or fenced) and inline code, bold and emphasis.
// Usage: node tools/web-format-page.mjs docs/scene-format.md >SITE/scene-format.html
import fs from 'node:fs';

const source = fs.readFileSync(process.argv[2], 'utf8').replace(/\r\n/g, '\n');
const escaped = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

// Inline code is set aside first (its text kept as it is), bold and emphasis marked in
// the rest, and the code put back.
function inline(text) {
  const codes = [];
  const rest = text.replace(/`([^`]*)`/g, (_, code) => {
    codes.push(`<code>${escaped(code)}</code>`);
    return `\u0000${codes.length - 1}\u0000`;
  });
  return escaped(rest).replace(/\*\*([^*]+)\*\*/g, '<strong>$1</strong>').replace(/\*([^*\s][^*]*)\*/g, '<em>$1</em>')
    .replace(/\u0000(\d+)\u0000/g, (_, n) => codes[Number(n)]);
}

const cells = (row) => row.trim().replace(/^\||\|$/g, '').split('|').map((cell) => cell.trim());

const lines = source.split('\n');
const html = [];
let title = 'The scene format';
for (let i = 0; i < lines.length;) {
  const line = lines[i];
  const heading = /^(#{1,4}) (.*)$/.exec(line);
  if (heading) {
    const level = heading[1].length;
    if (level === 1) title = heading[2];
    const id = heading[2].toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-|-$/g, '');
    html.push(`<h${level} id="${id}">${inline(heading[2])}</h${level}>`);
    i += 1;
  } else if (line.startsWith('```')) {
    const block = [];
    for (i += 1; i < lines.length && !lines[i].startsWith('```'); i += 1) block.push(lines[i]);
    html.push(`<pre tabindex="0"><code>${escaped(block.join('\n'))}</code></pre>`);
    i += 1;
  } else if (line.startsWith('    ')) {
    const block = [];
    for (; i < lines.length && (lines[i].startsWith('    ') || lines[i] === ''); i += 1) block.push(lines[i].slice(4));
    while (block.length && block[block.length - 1] === '') block.pop();
    html.push(`<pre tabindex="0"><code>${escaped(block.join('\n'))}</code></pre>`);
  } else if (line.startsWith('|')) {
    const rows = [];
    for (; i < lines.length && lines[i].startsWith('|'); i += 1) rows.push(cells(lines[i]));
    const body = rows.slice(2).map((row) => `<tr>${row.map((cell) => `<td>${inline(cell)}</td>`).join('')}</tr>`);
    html.push(`<table><thead><tr>${rows[0].map((cell) => `<th scope="col">${inline(cell)}</th>`).join('')}</tr></thead>`
      + `<tbody>${body.join('\n')}</tbody></table>`);
  } else if (/^\s*([-*]|\d+\.) /.test(line)) {
    const ordered = /^\s*\d+\./.test(line);
    const items = [];
    for (; i < lines.length && lines[i] !== '' && !lines[i].startsWith('#'); i += 1) {
      const item = /^\s*(?:[-*]|\d+\.) (.*)$/.exec(lines[i]);
      if (item) items.push(item[1]);
      else items[items.length - 1] += ` ${lines[i].trim()}`;
    }
    const tag = ordered ? 'ol' : 'ul';
    html.push(`<${tag}>${items.map((item) => `<li>${inline(item)}</li>`).join('\n')}</${tag}>`);
  } else if (line.trim() === '') {
    i += 1;
  } else {
    const paragraph = [];
    for (; i < lines.length && lines[i].trim() !== '' && !/^(#|\||```|    |\s*[-*] )/.test(lines[i]); i += 1) {
      paragraph.push(lines[i]);
    }
    html.push(`<p>${inline(paragraph.join(' '))}</p>`);
  }
}

process.stdout.write(`<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>smokedots - ${escaped(title)}</title>
<link rel="icon" href="icons/icon-192.png">
<style>
:root { color-scheme: dark; }
body { margin: 0 auto; max-width: 60em; padding: 1em; background: #111; color: #d8d8d8; font: 15px/1.5 system-ui, sans-serif; }
a { color: #8cf; }
code, pre { font-family: "DejaVu Sans Mono", monospace; font-size: 0.92em; }
pre { background: #1b1b1b; padding: 0.6em 0.8em; overflow-x: auto; }
table { border-collapse: collapse; display: block; overflow-x: auto; }
th, td { border: 1px solid #333; padding: 0.25em 0.5em; text-align: left; vertical-align: top; }
th { background: #1b1b1b; }
</style>
</head>
<body>
<nav><a href="./">Back to the show</a></nav>
<main>
${html.join('\n')}
</main>
</body>
</html>
`);
