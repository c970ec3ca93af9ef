// The editor's text and the scene's bytes. A text area turns every carriage return into a
// line feed, but the show reads a carriage return that is not followed by a line feed as a
// character of its line. So a scene's carriage returns are shown in the editor as a visible
// mark and put back when the scene is run, shared or saved; a scene whose every line ends
// in CR LF keeps that line end without marks. The mark is the symbol for carriage return
// (kReturnMark) unless the scene holds that character itself: then it is the first of the
// other return symbols, or of the private-use characters, that the scene does not hold,
// so that every character the scene had comes back as it was.
export const kReturnMark = '\u240d';
const kOtherMarks = ['\u23ce', '\u21b5', '\u2b90'];
const kPrivateUse = [[0xe000, 0xf8ff], [0xf0000, 0xffffd], [0x100000, 0x10fffd]];

// The mark for the scene's carriage returns: a character the scene does not hold.
export function returnMarkFor(scene) {
  for (const mark of [kReturnMark, ...kOtherMarks]) if (!scene.includes(mark)) return mark;
  const held = new Set(scene);
  for (const [first, last] of kPrivateUse) {
    for (let code = first; code <= last; code += 1) {
      const mark = String.fromCodePoint(code);
      if (!held.has(mark)) return mark;
    }
  }
  return kReturnMark;  // unreachable below 137,000 distinct characters
}

// { text, lineEnd, mark } for the editor: text with line feeds only, the line end to
// restore, and the mark that stands for a carriage return.
export function toEditor(scene) {
  const feeds = (scene.match(/\n/g) ?? []).length;
  const crlf = feeds > 0 && (scene.match(/\r\n/g) ?? []).length === feeds;
  const body = crlf ? scene.replace(/\r\n/g, '\n') : scene;
  const mark = returnMarkFor(scene);
  return { text: body.replace(/\r/g, mark), lineEnd: crlf ? '\r\n' : '\n', mark };
}

// The scene's text again from the editor's: mark is the one toEditor chose.
export function fromEditor(text, lineEnd = '\n', mark = kReturnMark) {
  const body = text.split(mark).join('\r');
  return lineEnd === '\n' ? body : body.replace(/\n/g, lineEnd);
}
