// A long paste into the editor, put in a slice at a time over several tasks, and undone
// and redone as one step.
//
// The browser lays out the text area's whole text again when a paste puts a new text in
// it: 200 ms in one task for 245 KB of short lines, whatever the style. A slice inserted
// into the text already there lays out little more than itself, so a paste of that size
// goes in as slices of a few thousand lines, each in a task of its own, through the
// insertHTML command with the slice's text escaped (the text area takes its plain text,
// as it takes a paste's; insertText would insert one line at a time, each laying out the
// whole text again). The text area's input events of the slices are held back; one comes
// after the last.
//
// Every slice is a step of the browser's undo history. When a step of the paste is undone
// or redone by the person (Ctrl+Z, the context menu, a studio control), the paste's other
// steps follow, one a task: undoing the paste's last step undoes the whole paste, redoing
// its first redoes it, so that the paste is one step for the person. The texts before and
// after the paste's first and last steps tell which step was undone or redone.

// A slice ends at the first line end after this many characters.
const kSliceLength = 32000;
// The last pastes kept to be undone and redone whole (each keeps four texts).
const kPastesKept = 4;

const escapeMarkup = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;');

// The slices of text, [start, end) offsets. Each but the last ends before a line end
// that follows a character of its line: the browser leaves the caret before a line end
// that closes an inserted text, where the next slice would go in.
export function slicesOf(text, sliceLength = kSliceLength) {
  const slices = [];
  for (let start = 0; start < text.length;) {
    let end = start + sliceLength;
    while (end < text.length && !(text[end] === '\n' && text[end - 1] !== '\n')) {
      end = text.indexOf('\n', end + 1);
      if (end < 0) end = text.length;
    }
    end = Math.min(end, text.length);
    slices.push([start, end]);
    start = end;
  }
  return slices;
}

// The text a paste of clipboard text puts into a text area: its line ends made '\n'.
export const pastedText = (text) => text.replace(/\r\n?/g, '\n');

export class LongPaste {
  // source: the text area. progress(words): what is going on, or null once done.
  constructor(source, { progress = () => {} } = {}) {
    this.source = source;
    this.progress = progress;
    this.busy = false;
    this.pastes = [];  // the last long pastes: their numbers of undo steps and the texts around them
    this.lastText = source.value;
    this.settledWaiters = [];
    // While slices go in (or a paste is undone or redone), the person's edits wait: they
    // would land between the slices and the undo history.
    this.holdEdits = (event) => {
      if (this.busy && !this.ownEdit) event.preventDefault();
    };
    // Nor does the caret move: the slices go in where the last one ended.
    for (const type of ['mousedown', 'keydown']) {
      source.addEventListener(type, (event) => {
        if (this.busy) event.preventDefault();
      });
    }
  }

  // Takes over the paste event if its text is long enough to be sliced; returns whether it did.
  take(event, longest) {
    // A paste while one goes in (from the context menu: the keys wait) would land in it.
    if (this.busy) {
      event.preventDefault();
      return true;
    }
    const clipboard = event.clipboardData?.getData('text/plain') ?? '';
    // The HTML parser drops U+0000, which a paste keeps.
    if (clipboard.length < longest || clipboard.includes('\0')) return false;
    event.preventDefault();
    const source = this.source;
    const text = pastedText(clipboard);
    const before = source.value;
    const { selectionStart, selectionEnd } = source;
    const caret = selectionStart + text.length;  // where the caret ends, as after the browser's paste
    // The slices of insert replace [start, end) of the text before, and typed follows them.
    // At the end of the text area the browser leaves the caret before a line end that
    // closes an inserted text; the caret moved after it, or a slice that replaces a
    // selection ending with the text's last line end, makes the paste's steps slow to
    // undo, and they are not all redone. There the text's own last line end stands for the
    // paste's, or, without one, the paste's last line end is typed after the slices.
    let [start, end, insert, typed] = [selectionStart, selectionEnd, text, ''];
    if (text.endsWith('\n') && end === before.length) {
      if (!before.endsWith('\n')) [insert, typed] = [text.slice(0, -1), '\n'];
      else if (end > start) [end, insert] = [end - 1, text.slice(0, -1)];
      else [start, end, insert] = [end - 1, end - 1, `\n${text.slice(0, -1)}`];
    }
    const steps = { count: 0, before, afterFirst: null, beforeLast: null, after: null, caret };
    const slices = slicesOf(insert);
    const lines = (text.match(/\n/g)?.length ?? 0) + 1;
    let done = 0;
    const step = (action) => {
      const previous = source.value;
      if (action()) {
        steps.count += 1;
        steps.afterFirst ??= source.value;
        steps.beforeLast = previous;
      }
    };
    this.begin('Pasting');
    // The first slice replaces the selection. (Deleted first, as a step of its own, the
    // browser would redo only that step.)
    const next = () => {
      const [from, to] = slices[done];
      const [wantStart, wantEnd] = done === 0 ? [start, end] : [start + from, start + from];
      step(() => this.edit(() => {
        // The caret stays after each slice. Moved there again, the next slice would not join
        // the text before it: each of the paste's steps would then take half a second to
        // undo, and the browser would redo only the first (the paste is then no step of ours).
        if (source.selectionStart !== wantStart || source.selectionEnd !== wantEnd) {
          source.setSelectionRange(wantStart, wantEnd);
          if (done > 0) steps.moved = true;
        }
        return document.execCommand('insertHTML', false, escapeMarkup(insert.slice(from, to)));
      }));
      done += 1;
      if (done < slices.length) {
        this.progress(`Pasting ${lines.toLocaleString('en')} lines: ${Math.round((100 * to) / insert.length)} %…`);
        setTimeout(next, 0);
        return;
      }
      if (typed) step(() => this.edit(() => document.execCommand('insertText', false, typed)));
      if (source.selectionStart !== caret || source.selectionEnd !== caret) source.setSelectionRange(caret, caret);
      steps.after = source.value;
      if (!steps.moved && steps.count > 1) this.pastes = [...this.pastes.slice(1 - kPastesKept), steps];
      setTimeout(() => this.finish('insertFromPaste'), 0);
    };
    next();
    return true;
  }

  // The capture listener of the text area's input events. Returns whether the event is to
  // be held back from the page: one of the paste's own steps, or the first of the steps
  // that undo or redo the paste (the others follow, then an input event of their own).
  input(event) {
    if (this.busy) return true;
    const before = this.lastText;
    const text = this.source.value;
    this.lastText = text;
    for (const steps of this.pastes) {
      // (Typing just after a paste may have joined its typed last line end's step.)
      if (event.inputType === 'historyUndo' && before !== text && text === steps.beforeLast) {
        this.repeat('undo', steps.count - 1, 'Undoing the paste', steps.before);
        return true;
      }
      if (event.inputType === 'historyRedo' && before === steps.before && text === steps.afterFirst) {
        this.repeat('redo', steps.count - 1, 'Redoing the paste', steps.after, steps.caret);
        return true;
      }
    }
    return false;
  }

  // A promise of the end of the paste or undo under way, or null when none is.
  settled() {
    return this.busy ? new Promise((resolve) => this.settledWaiters.push(resolve)) : null;
  }

  // The text was set by other means than an edit: the last pastes' steps are history.
  reset() {
    this.pastes = [];
    this.lastText = this.source.value;
  }

  // caret: where a redo leaves the caret (the browser leaves it where the last step did).
  repeat(command, count, words, expected, caret = null) {
    this.begin(words);
    let left = count;
    const next = () => {
      this.edit(() => document.execCommand(command, false));
      left -= 1;
      if (left > 0 && this.source.value !== expected) {
        this.progress(`${words}: ${count - left} of ${count}…`);
        setTimeout(next, 0);
        return;
      }
      const { source } = this;
      if (caret !== null && (source.selectionStart !== caret || source.selectionEnd !== caret)) source.setSelectionRange(caret, caret);
      setTimeout(() => this.finish(command === 'undo' ? 'historyUndo' : 'historyRedo'), 0);
    };
    setTimeout(next, 0);
  }

  // An edit of the paste's own, made in the text area (which the person may have left).
  edit(command) {
    const focused = document.activeElement;
    if (focused !== this.source) this.source.focus({ preventScroll: true });
    this.ownEdit = true;
    try {
      return command();
    } finally {
      this.ownEdit = false;
      if (focused !== this.source && focused && focused !== document.body && focused.isConnected) focused.focus({ preventScroll: true });
    }
  }

  begin(words) {
    this.busy = true;
    this.source.setAttribute('aria-busy', 'true');
    document.addEventListener('beforeinput', this.holdEdits, true);
    this.progress(`${words}…`);
  }

  finish(inputType) {
    this.busy = false;
    this.source.removeAttribute('aria-busy');
    document.removeEventListener('beforeinput', this.holdEdits, true);
    this.lastText = this.source.value;
    this.progress(null);
    // The page's own work for the new text (its lines, the checker, the draft, the studio).
    this.source.dispatchEvent(new InputEvent('input', { bubbles: true, inputType }));
    for (const resolve of this.settledWaiters.splice(0)) resolve();
  }
}
