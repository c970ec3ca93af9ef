// Writes a control's change into the editor's text area as one step of its own undo
// history: only the range that differs is replaced, through the browser's insertText
// command (which is what Ctrl+Z undoes); focus, selection and scroll position come back
// to where they were, so a control keeps the keyboard while it writes.
import { differingRange } from './script_text.js';

export function writeText(source, newText) {
  const change = differingRange(source.value, newText);
  if (!change) return false;
  const focused = document.activeElement;
  const { selectionStart, selectionEnd, scrollTop, scrollLeft } = source;
  source.focus({ preventScroll: true });
  source.setSelectionRange(change.start, change.end);
  // An empty insertText would not delete the selection: a removal is a delete command.
  const done = change.text === ''
    ? document.execCommand('delete', false)
    : document.execCommand('insertText', false, change.text);
  if (!done || source.value !== newText) {
    // Without the command the text is still set (the undo history then misses the step).
    source.value = newText;
    source.dispatchEvent(new Event('input', { bubbles: true }));
  }
  const moved = (offset) => (offset <= change.start ? offset : Math.max(change.start, offset + change.text.length - (change.end - change.start)));
  source.setSelectionRange(moved(selectionStart), moved(selectionEnd));
  source.scrollTop = scrollTop;
  source.scrollLeft = scrollLeft;
  if (focused && focused !== source && focused.isConnected) focused.focus({ preventScroll: true });
  return true;
}
