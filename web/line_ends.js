// The editor's text and the scene's bytes. A text area turns every carriage return into a
// line feed, but the show reads a carriage return that is not followed by a line feed as a
// character of its line. So a scene's carriage returns are shown in the editor as a visible
// mark (kReturnMark, the symbol for carriage return) and put back when the scene is run,
// shared or saved; a scene whose every line ends in CR LF keeps that line end without marks.
export const kReturnMark = '\u240d';

// { text, lineEnd } for the editor: text with line feeds only, and the line end to restore.
export function toEditor(scene) {
  const feeds = (scene.match(/\n/g) ?? []).length;
  const crlf = feeds > 0 && (scene.match(/\r\n/g) ?? []).length === feeds;
  const body = crlf ? scene.replace(/\r\n/g, '\n') : scene;
  return { text: body.replace(/\r/g, kReturnMark), lineEnd: crlf ? '\r\n' : '\n' };
}

// The scene's text again from the editor's.
export function fromEditor(text, lineEnd = '\n') {
  const body = text.replace(new RegExp(kReturnMark, 'g'), '\r');
  return lineEnd === '\n' ? body : body.replace(/\n/g, lineEnd);
}
