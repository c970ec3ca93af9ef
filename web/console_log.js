// What the run writes to the console, line by line, for screen readers: the text screen
// redraws all its rows when anything changes (a screen reader would read them all again),
// so the lines are also appended here, to a live log that only grows, as they are written
// (a line ends at a line feed, a carriage return or a move of the cursor).
import { glyphOf } from './text_screen.js';

const kMostLines = 200;
const kFlushMs = 100;

export class ConsoleLog {
  constructor(element) {
    this.element = element;
    this.line = '';
    this.timer = null;
  }

  reset() {
    clearTimeout(this.timer);
    this.line = '';
    this.element.replaceChildren();
  }

  // bytes: a Uint8Array of what the console wrote.
  write(bytes) {
    for (const byte of bytes) {
      if (byte === 10 || byte === 13) this.flush();
      else if (byte === 9) this.line += ' ';
      else if (byte >= 32) this.line += glyphOf(byte);
    }
    clearTimeout(this.timer);
    if (this.line) this.timer = setTimeout(() => this.flush(), kFlushMs);
  }

  flush() {
    const text = this.line.trim();
    this.line = '';
    if (!text) return;
    this.element.append(Object.assign(document.createElement('p'), { textContent: text }));
    while (this.element.childElementCount > kMostLines) this.element.firstElementChild.remove();
  }
}
