// What the page's own browser tests read and drive, and what the scene studio builds on
// (window.smokedotsPage); the page keeps it.
import { ownKey } from './drafts.js';
import { toEditor } from './line_ends.js';
import { messageText } from './page_message.js';
import { sceneTooLarge } from './share.js';

function concatenated(chunks) {
  const bytes = new Uint8Array(chunks.reduce((total, chunk) => total + chunk.length, 0));
  let offset = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, offset);
    offset += chunk.length;
  }
  return bytes;
}

function tailOf(chunks, length) {
  const tail = [];
  for (let i = chunks.length - 1, left = length; i >= 0 && left > 0; i -= 1) {
    tail.unshift(chunks[i].subarray(Math.max(0, chunks[i].length - left)));
    left -= chunks[i].length;
  }
  return concatenated(tail);
}

function latin1(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.slice(i, i + 0x8000));
  return text;
}

const base64Of = async (blob) => btoa(latin1(new Uint8Array(await blob.arrayBuffer())));

export function testHooks({ show, player, scenes, editor, gallery, workers, studio, run, share, record, ready, editedName }) {
  return {
    // Runs text (the scene's bytes as a string) as if it had been typed into the editor.
    run: (text, options) => {
      scenes.name = editedName;
      document.getElementById('scenes').value = '';
      if (!sceneTooLarge(text)) {
        scenes.edited = false;
        const shown = toEditor(text);
        ({ lineEnd: scenes.lineEnd, mark: scenes.returnMark } = shown);
        scenes.draftKey = ownKey(`${editedName}\n${text}`);
        editor.setText(shown.text);
        studio.refresh();
      }
      const started = run(text, options);
      return started ? started.id : null;
    },
    state() {
      const active = show.active;
      return active && {
        id: active.id,
        ended: active.ended,
        status: active.status,
        graphics: active.graphics,
        show: show.state(active),
        frame: player.frame,
        paused: player.paused,
        stdoutLength: active.stdoutLength,
        stdoutTail: latin1(tailOf(active.stdout, 64)),
        errors: active.errors.slice(),
        framesPresented: show.framesPresented,
        firstPresentMs: active.firstPresentMs,
        lastPresentMs: active.lastPresentMs,
      };
    },
    // The player: paused state (player.paused, player.setPaused), player.step(), the frame on
    // the screen (player.frame, from 1) and its 'change' events; seek(N) shows frame N.
    player,
    seek: (frame) => show.seek(frame),
    restart: () => show.restart(),
    // Everything the run wrote to standard output, one character a byte.
    stdout: () => latin1(concatenated(show.active ? show.active.stdout : [])),
    screenText: () => show.textScreen.text(),
    // The palette indices of the frame the screen shows, in base64.
    frameIndices: async () => btoa(latin1(await show.indices())),
    // The PNG download of the frame, in base64.
    framePng: async () => base64Of(await show.png()),
    message: messageText,
    editorText: () => editor.text,
    // The scene as Run, Share and Save take it from the editor.
    editorScene: () => scenes.editorScene(),
    diagnostics: () => editor.diagnostics.slice(),
    share,
    // Starts a recording of seconds (0: until called again), or stops the one going.
    record: (seconds) => record(seconds),
    smokeStepTarget: () => workers.call('smokeStepTarget'),
    // Opens the gallery; resolves when its thumbnails are drawn.
    galleryThumbnails: () => {
      document.getElementById('gallery').open = true;
      return gallery.renderThumbnails();
    },
    ready,
  };
}
