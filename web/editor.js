// The scene editor: a plain text area with line numbers beside it, a ruler above it that
// shows the fixed columns of the command on the current line, and the diagnostics listed
// below it and marked at their lines. Only the line numbers in view are drawn, so a scene
// of many thousand lines costs no more than a short one.
import { lineLayout, pictureRows } from './scene_layout.js';

const kRulerColumns = 130;

// Columns counted from 1, as the checker's messages count them: a digit at every tenth.
function rulerScale() {
  let scale = '';
  for (let c = 1; c <= kRulerColumns; c += 1) scale += c % 10 === 0 ? String((c / 10) % 10) : c % 5 === 0 ? '+' : '.';
  return scale;
}

export class Editor {
  constructor({ source, gutter, ruler, rulerFields, rulerScale: scale, rulerHelp, rulerSay, diagnostics }) {
    this.rulerHelp = rulerHelp;
    this.rulerSay = rulerSay;
    this.source = source;
    this.gutter = gutter;
    this.gutterLines = gutter.firstElementChild;
    this.ruler = ruler;
    this.rulerFields = rulerFields;
    this.diagnosticsList = diagnostics;
    this.diagnostics = [];
    this.lineCount = -1;
    this.currentLine = -1;
    scale.textContent = rulerScale();
    const update = () => this.update();
    for (const event of ['input', 'keyup', 'click', 'select', 'focus']) source.addEventListener(event, update);
    document.addEventListener('selectionchange', () => {
      if (document.activeElement === source) update();
    });
    source.addEventListener('scroll', () => this.syncScroll());
    // The ruler is silent for screen readers unless asked: F2 says the current line's fields.
    source.addEventListener('keydown', (event) => {
      if (event.key !== 'F2' || event.ctrlKey || event.altKey || event.metaKey) return;
      event.preventDefault();
      this.sayRuler();
    });
    new ResizeObserver(() => this.renderGutter()).observe(source);
  }

  get text() {
    return this.source.value;
  }

  // The text replaced; with undoable, as an edit of the text area's own, so that Ctrl+Z
  // there brings the text before it back. The focus ends where it was.
  setText(text, { undoable = false } = {}) {
    if (undoable && this.source.value !== text) {
      const focused = document.activeElement;
      this.source.focus({ preventScroll: true });
      this.source.select();
      this.replacing = true;  // its input event is not the user's typing
      const inserted = document.execCommand('insertText', false, text);
      this.replacing = false;
      if (focused && focused !== document.body && focused !== this.source) focused.focus({ preventScroll: true });
      else if (focused !== this.source) this.source.blur();
      if (!inserted) this.source.value = text;
    } else {
      this.source.value = text;
    }
    this.source.setSelectionRange(0, 0);
    this.source.scrollTop = 0;
    this.update(true);
  }

  // diagnostics: [{ line (from 1, or null), column (from 1, or null), message,
  // severity ('error' or 'warning') }]
  setDiagnostics(diagnostics) {
    this.diagnostics = diagnostics;
    this.diagnosticsList.replaceChildren(
      ...diagnostics.map((d) => {
        const item = document.createElement('li');
        item.className = d.severity;
        // As a compiler says it: line and column counted from 1.
        const where = d.line ? `${d.line}:${d.column != null ? `${d.column}:` : ''} ` : '';
        const text = `${where}${d.severity}: ${d.message}`;
        if (!d.line) {
          item.textContent = text;
          return item;
        }
        // A button, so that the keyboard reaches it too: it takes the caret to the place.
        const button = document.createElement('button');
        button.type = 'button';
        button.className = 'finding';
        button.textContent = text;
        button.addEventListener('click', () => this.goToLine(d.line, (d.column ?? 1) - 1));
        item.append(button);
        return item;
      }),
    );
    this.update(true);
  }

  goToLine(line, column) {
    const lines = this.source.value.split('\n');
    let offset = 0;
    for (let i = 0; i < line - 1 && i < lines.length; i += 1) offset += lines[i].length + 1;
    this.source.focus();
    this.source.setSelectionRange(offset + column, offset + column);
    const lineHeight = this.source.scrollHeight / Math.max(1, lines.length);
    this.source.scrollTop = Math.max(0, (line - 5) * lineHeight);
    this.update();
  }

  update(force = false) {
    const text = this.source.value;
    const lines = text.split('\n');
    const current = text.slice(0, this.source.selectionStart).split('\n').length - 1;
    if (force || lines.length !== this.lineCount || current !== this.currentLine) {
      this.lineCount = lines.length;
      this.currentLine = current;
      this.gutterRange = null;
    }
    this.renderRuler(lines, current);
    this.syncScroll();
  }

  // The numbers of the lines in view, moved to match the text area's scroll position.
  renderGutter() {
    const lineHeight = parseFloat(getComputedStyle(this.source).lineHeight) || 17;
    const top = this.source.scrollTop;
    const first = Math.max(0, Math.floor(top / lineHeight) - 1);
    const last = Math.min(this.lineCount, first + Math.ceil(this.source.clientHeight / lineHeight) + 3);
    this.gutterLines.style.transform = `translateY(${first * lineHeight - top}px)`;
    if (this.gutterRange && this.gutterRange[0] === first && this.gutterRange[1] === last) return;
    this.gutterRange = [first, last];
    const current = this.currentLine;
    const marks = new Map();
    for (const d of this.diagnostics) {
      if (!d.line) continue;
      const previous = marks.get(d.line);
      if (!previous || d.severity === 'error') marks.set(d.line, d);
    }
    const parts = [];
    let plain = '';
    for (let n = first + 1; n <= last; n += 1) {
      const mark = marks.get(n);
      if (!mark && n !== current + 1) {
        plain += `${n}\n`;
        continue;
      }
      if (plain) parts.push(plain);
      plain = '';
      const span = document.createElement('span');
      span.className = mark ? mark.severity : 'current';
      if (mark) span.title = mark.message;
      span.textContent = String(n);
      parts.push(span, '\n');
    }
    if (plain) parts.push(plain);
    this.gutterLines.replaceChildren(...parts);
  }

  renderRuler(lines, current) {
    const layout = lineLayout(lines[current] ?? '', pictureRows(lines)[current] ?? null);
    const parts = [];
    let column = 0;
    for (const [first, last, label] of layout.fields) {
      if (first > column) parts.push(' '.repeat(first - column));
      const width = last - first + 1;
      const span = document.createElement('span');
      span.textContent = label.length > width ? label.slice(0, width) : label.padEnd(width, ' ');
      span.title = `${label}: column${last > first ? `s ${first + 1}..${last + 1}` : ` ${first + 1}`}`;
      parts.push(span);
      column = last + 1;
    }
    parts.push(' ');
    this.rulerFields.replaceChildren(...parts);
    this.rulerHelp.textContent = `Line ${current + 1}: ${layout.title}`;
    this.rulerSpoken = `Line ${current + 1}: ${layout.title}. ` + layout.fields
      .map(([first, last, label]) => `${label}, column${last > first ? `s ${first + 1} to ${last + 1}` : ` ${first + 1}`}`)
      .join('; ');
  }

  sayRuler() {
    // Emptied first, so the same words are announced again.
    this.rulerSay.textContent = '';
    setTimeout(() => { this.rulerSay.textContent = this.rulerSpoken ?? ''; }, 50);
  }

  syncScroll() {
    this.renderGutter();
    this.ruler.scrollLeft = this.source.scrollLeft;
  }
}
