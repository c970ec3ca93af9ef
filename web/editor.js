// The scene editor: a plain text area with line numbers beside it, a ruler above it that
// shows the fixed columns of the command on the current line, and the diagnostics listed
// below it, marked at their lines and underlined at their columns (a layer of the same
// text behind the transparent text area), their messages shown on hover and reached with
// F8 and Shift+F8. Only the lines in view are drawn, so a scene of many thousand lines
// costs no more than a short one.
import { LongPaste } from './long_paste.js';
import { lineLayout, pictureRows } from './scene_layout.js';

const kRulerColumns = 130;
const kAnnounceAfterMs = 1000;  // findings said once the list has stood still this long
// Pasted text from this length on goes in by slices (long_paste.js).
const kLongPaste = 16384;
// The browser's insertText command takes time growing with the square of the text's
// lines (0.3 s for 8 KB of short lines, 15 s for 60 KB): setText makes an undo step only
// of texts shorter than this, old and new together.
const kLongestUndoableText = 8192;

// Columns counted from 1, as the checker's messages count them: a digit at every tenth.
function rulerScale() {
  let scale = '';
  for (let c = 1; c <= kRulerColumns; c += 1) scale += c % 10 === 0 ? String((c / 10) % 10) : c % 5 === 0 ? '+' : '.';
  return scale;
}

export class Editor {
  constructor({ source, gutter, marks, ruler, rulerFields, rulerScale: scale, rulerHelp, rulerSay, diagnostics }) {
    this.marks = marks;
    this.marksLines = marks.firstElementChild;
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
    for (const event of ['keyup', 'click', 'select', 'focus']) source.addEventListener(event, update);
    // A long paste goes in by slices: their input events are held back until the last
    // has gone in (capturing listeners at the text area run before the page's others).
    this.longPaste = new LongPaste(source, { progress: (words) => this.showProgress(words) });
    source.addEventListener('input', (event) => {
      if (this.longPaste.input(event)) event.stopImmediatePropagation();
    }, { capture: true });
    // After an edit, the gutter, the ruler and the underlines are drawn with the next
    // frame: reading the text area's new layout within the edit's own task would lay out
    // a long text there, on top of the edit (a paste of 245 KB: 270 ms in one task).
    source.addEventListener('input', () => {
      if (this.updatePending) return;
      this.updatePending = true;
      requestAnimationFrame(() => {
        this.updatePending = false;
        this.update();
      });
    });
    document.addEventListener('selectionchange', () => {
      if (document.activeElement === source) update();
    });
    source.addEventListener('scroll', () => this.syncScroll());
    // The ruler is silent for screen readers unless asked: F2 says the current line's
    // fields. F8 and Shift+F8 go to the next and the previous finding and say it.
    source.addEventListener('keydown', (event) => {
      if (event.ctrlKey || event.altKey || event.metaKey) return;
      if (event.key === 'F2') {
        event.preventDefault();
        this.sayRuler();
      } else if (event.key === 'F8') {
        event.preventDefault();
        this.goToFinding(event.shiftKey ? -1 : 1);
      }
    });
    source.addEventListener('mousemove', (event) => this.hover(event));
    // A long paste goes in by slices. One the slices cannot carry (a text with U+0000) is
    // the browser's, which replaces a selection with a long paste many times slower than
    // it inserts the same text at the caret (seconds for a few hundred KB): the selection
    // is deleted first, as an undo step of its own, and the paste goes in at the caret.
    source.addEventListener('paste', (event) => {
      if (this.longPaste.take(event, kLongPaste)) return;
      if (source.selectionStart === source.selectionEnd) return;
      if ((event.clipboardData?.getData('text/plain') ?? '').length < kLongPaste) return;
      document.execCommand('delete', false);
    });
    new ResizeObserver(() => this.renderGutter()).observe(source);
  }

  get text() {
    return this.source.value;
  }

  // The text's lines, where each begins and which are picture rows, worked out once for
  // each text: a long scene's every key, click and scroll would otherwise split it again.
  layout() {
    const text = this.source.value;
    if (this.laidOut?.text !== text) {
      const lines = text.split('\n');
      const starts = new Array(lines.length);
      for (let i = 0, at = 0; i < lines.length; i += 1) {
        starts[i] = at;
        at += lines[i].length + 1;
      }
      this.laidOut = { text, lines, starts, pictureRows: null };
    }
    return this.laidOut;
  }

  // The line (from 0) that holds the text's offset.
  lineAt(offset) {
    const { starts } = this.layout();
    let low = 0;
    let high = starts.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (starts[middle] <= offset) low = middle;
      else high = middle - 1;
    }
    return low;
  }

  // The text replaced; with undoable, as an edit of the text area's own, so that Ctrl+Z
  // there brings the text before it back (not for long texts, see kLongestUndoableText).
  // The focus ends where it was. Returns whether Ctrl+Z brings the text before it back.
  setText(text, { undoable = false } = {}) {
    const undone = undoable && this.source.value !== text &&
      text.length + this.source.value.length < kLongestUndoableText;
    if (undone) {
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
    if (!undone) this.longPaste.reset();
    this.source.setSelectionRange(0, 0);
    this.source.scrollTop = 0;
    this.update(true);
    return undone;
  }

  // diagnostics: [{ line (from 1, or null), column (from 1, or null), message,
  // severity ('error' or 'warning') }]
  setDiagnostics(diagnostics) {
    this.diagnostics = diagnostics;
    this.announceFindings();
    const kept = this.findingFocus();
    this.diagnosticsList.replaceChildren(
      ...diagnostics.map((d) => {
        const item = document.createElement('li');
        item.className = d.severity;
        // As a compiler says it: line and column counted from 1.
        const where = d.line ? `${d.line}:${d.column != null ? `${d.column}:` : ''} ` : '';
        const text = `${where}${d.severity}: ${d.message}`;
        // A finding with a known fix (fixFor, set by the studio) has a button that writes it.
        const fix = this.fixFor?.(d);
        const fixButton = fix && Object.assign(document.createElement('button'), { type: 'button', className: 'finding-fix',
          textContent: fix.label });
        fixButton?.addEventListener('click', fix.run);
        if (!d.line) {
          item.textContent = text;
          if (fixButton) item.append(' ', fixButton);
          return item;
        }
        // A button, so that the keyboard reaches it too: it takes the caret to the place.
        const button = document.createElement('button');
        button.type = 'button';
        button.className = 'finding';
        button.textContent = text;
        button.addEventListener('click', () => this.goToLine(d.line, (d.column ?? 1) - 1));
        item.append(button);
        if (fixButton) item.append(' ', fixButton);
        return item;
      }),
    );
    this.restoreFindingFocus(kept);
    this.update(true);
  }

  // A rebuilt list keeps the focus it held: on the button at the same place (a fix that
  // was written is gone), or on the list itself while it has fewer buttons (a run clears
  // it until the checker answers), until the person moves it.
  findingFocus() {
    const active = document.activeElement;
    const list = this.diagnosticsList;
    if (active === list) return this.findingFocusIndex ?? null;
    this.findingFocusIndex = null;
    return list.contains(active) ? [...list.querySelectorAll('button')].indexOf(active) : null;
  }

  restoreFindingFocus(index) {
    if (index === null || index < 0) return;
    const buttons = [...this.diagnosticsList.querySelectorAll('button')];
    const target = buttons[Math.min(index, buttons.length - 1)];
    if (target) {
      target.focus({ preventScroll: true });
      this.findingFocusIndex = null;
    } else {
      this.diagnosticsList.tabIndex = -1;
      this.diagnosticsList.focus({ preventScroll: true });
      this.findingFocusIndex = index;
    }
  }

  // [first, end) columns (from 0) a finding underlines on its line's text.
  static rangeOf(d, lineText) {
    if (d.column == null) {
      const first = lineText.search(/\S/);
      return first < 0 ? [0, 1] : [first, lineText.length];
    }
    const first = d.column - 1;
    let end = first + 1;
    while (end < lineText.length && !/\s/.test(lineText[end]) && !/\s/.test(lineText[first] ?? ' ')) end += 1;
    return [first, end];
  }

  // The next (step 1) or previous (step -1) finding from the caret, wrapping around.
  goToFinding(step) {
    const placed = this.diagnostics.filter((d) => d.line)
      .map((d) => ({ d, at: d.line * 1e6 + (d.column ?? 1) }))
      .sort((a, b) => a.at - b.at);
    if (!placed.length) {
      this.say('No findings.');
      return;
    }
    const caretLine = this.lineAt(this.source.selectionStart);
    const caret = (caretLine + 1) * 1e6 + this.source.selectionStart - this.layout().starts[caretLine] + 1;
    const next = step > 0 ? placed.find((p) => p.at > caret) ?? placed[0]
      : [...placed].reverse().find((p) => p.at < caret) ?? placed[placed.length - 1];
    const { d } = next;
    this.goToLine(d.line, (d.column ?? 1) - 1);
    this.say(`Line ${d.line}${d.column ? `, column ${d.column}` : ''}: ${d.severity}: ${d.message}`);
  }

  // The message of the finding under the mouse, as the text area's tooltip.
  hover(event) {
    const style = getComputedStyle(this.source);
    const lineHeight = this.lineHeight();
    if (!this.charWidth) {
      const context = document.createElement('canvas').getContext('2d');
      context.font = `${style.fontSize} ${style.fontFamily}`;
      this.charWidth = context.measureText('0'.repeat(10)).width / 10 || 8;
    }
    const box = this.source.getBoundingClientRect();
    const row = Math.floor((event.clientY - box.top - parseFloat(style.paddingTop) + this.source.scrollTop) / lineHeight);
    const column = Math.floor((event.clientX - box.left - parseFloat(style.paddingLeft) + this.source.scrollLeft) / this.charWidth);
    const lineText = this.layout().lines[row] ?? '';
    const found = this.diagnostics.find((d) => {
      if (d.line !== row + 1) return false;
      const [first, end] = Editor.rangeOf(d, lineText);
      return column >= first && column < Math.max(end, first + 1);
    });
    const title = found ? `${found.severity}: ${found.message}` : '';
    if (this.source.title !== title) this.source.title = title;
  }

  goToLine(line, column) {
    const { lines, starts } = this.layout();
    const offset = line - 1 < lines.length ? starts[Math.max(0, line - 1)] : this.source.value.length;
    this.source.focus();
    this.source.setSelectionRange(offset + column, offset + column);
    this.source.scrollTop = Math.max(0, (line - 5) * this.lineHeight());
    this.update();
  }

  // The height of a line: the style sheet gives a whole number of pixels, which the text
  // area's lines keep exactly however many there are.
  lineHeight() {
    return parseFloat(getComputedStyle(this.source).lineHeight) || 18;
  }

  // A promise of the end of a long paste (or of its undo) under way, or null when none is.
  settled() {
    return this.longPaste.settled();
  }

  // While a long paste goes in, the line above the ruler says how far it is (the input
  // event after its last slice has the ruler drawn again).
  showProgress(words) {
    if (words) this.rulerHelp.textContent = words;
  }

  update(force = false) {
    // The text of a long paste under way is split once, when it is all in.
    if (this.longPaste.busy) return;
    const { lines } = this.layout();
    const current = this.lineAt(this.source.selectionStart);
    if (force || lines.length !== this.lineCount || current !== this.currentLine) {
      this.lineCount = lines.length;
      this.currentLine = current;
      this.gutterRange = null;
    }
    this.renderRuler(current);
    this.syncScroll();
  }

  // The numbers of the lines in view, moved to match the text area's scroll position.
  renderGutter() {
    if (this.longPaste.busy) return;
    const lineHeight = this.lineHeight();
    const top = this.source.scrollTop;
    const first = Math.max(0, Math.floor(top / lineHeight) - 1);
    const last = Math.min(this.lineCount, first + Math.ceil(this.source.clientHeight / lineHeight) + 3);
    this.gutterLines.style.transform = `translateY(${first * lineHeight - top}px)`;
    this.renderMarks(first, last, lineHeight);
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

  renderRuler(current) {
    const laidOut = this.layout();
    laidOut.pictureRows ??= pictureRows(laidOut.lines);
    const layout = lineLayout(laidOut.lines[current] ?? '', laidOut.pictureRows[current] ?? null);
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
    this.say(this.rulerSpoken ?? '');
  }

  // New findings are said once, politely, when the list has stood still for a moment (a
  // run clears it until the checker answers): "2 findings; new: MESSAGE", or "No findings"
  // when the last ones are gone. The same findings found again are not said again.
  announceFindings() {
    clearTimeout(this.announceTimer);
    this.announceTimer = setTimeout(() => {
      const messages = new Set(this.diagnostics.map((d) => d.message));
      const said = this.saidFindings ?? new Set();
      const fresh = [...messages].filter((m) => !said.has(m));
      this.saidFindings = messages;
      const count = this.diagnostics.length;
      if (fresh.length) this.say(`${count} finding${count === 1 ? '' : 's'}; new: ${fresh[0]}`);
      else if (count === 0 && said.size) this.say('No findings.');
    }, kAnnounceAfterMs);
  }

  say(words) {
    // Emptied first, so the same words are announced again.
    this.rulerSay.textContent = '';
    setTimeout(() => { this.rulerSay.textContent = words; }, 50);
  }

  // The underlines of the lines in view, in a copy of their text behind the text area.
  renderMarks(first, last, lineHeight) {
    const { lines } = this.layout();
    const byLine = new Map();
    for (const d of this.diagnostics) {
      if (!d.line || d.line <= first || d.line > last) continue;
      if (!byLine.has(d.line)) byLine.set(d.line, []);
      byLine.get(d.line).push(d);
    }
    const parts = [];
    let plain = '';
    for (let n = first + 1; n <= last; n += 1) {
      const lineText = lines[n - 1] ?? '';
      const found = byLine.get(n);
      if (!found) {
        plain += `${lineText}\n`;
        continue;
      }
      // Errors over warnings where they overlap: each column takes the worst finding.
      const kind = new Array(lineText.length + 1).fill(null);
      for (const d of found) {
        const [a, b] = Editor.rangeOf(d, lineText);
        for (let c = a; c < Math.max(b, a + 1) && c < kind.length; c += 1) {
          if (kind[c] !== 'error') kind[c] = d.severity;
        }
      }
      const padded = `${lineText} `;
      let c = 0;
      while (c < padded.length) {
        let e = c + 1;
        while (e < padded.length && kind[e] === kind[c]) e += 1;
        if (kind[c]) {
          if (plain) parts.push(plain);
          plain = '';
          parts.push(Object.assign(document.createElement('span'), { className: kind[c], textContent: padded.slice(c, e) }));
        } else {
          plain += padded.slice(c, e);
        }
        c = e;
      }
      plain += '\n';
    }
    if (plain) parts.push(plain);
    this.marksLines.replaceChildren(...parts);
    this.marksLines.style.transform =
      `translate(${-this.source.scrollLeft}px, ${first * lineHeight - this.source.scrollTop}px)`;
  }

  syncScroll() {
    this.renderGutter();
    this.ruler.scrollLeft = this.source.scrollLeft;
  }
}
