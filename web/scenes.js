// Where the editor's scene comes from: a bundled scene (the menu, the gallery), a link's
// fragment, a file, a draft kept in this browser. Loading one puts it into the editor
// (its carriage returns marked) and onto the show; an edited text it replaces stays one
// Ctrl+Z away in the editor and in its draft, and a message says so, with a button that
// brings it back.
import { draftOf, saveDraft } from './drafts.js';
import { fromEditor, kReturnMark, toEditor } from './line_ends.js';
import { showMessage } from './page_message.js';
import { LinkError, decodeFragment, fragmentParts } from './share.js';

export const kDefaultScene = 'galaxy.scene';
export const kEditedName = 'scene.scene';

export const sceneLabel = (name) => (name === kEditedName ? 'your scene' : name.replace(/\.scene$/, ''));

// A file of the site; the single-file page carries its scenes and their list inside.
export async function siteText(file) {
  const inline = globalThis.smokedotsInline?.files?.[file];
  if (inline !== undefined) return inline;
  const response = await fetch(file);
  if (!response.ok) throw new Error(`${file}: ${response.status} ${response.statusText}`);
  return response.text();
}

export function fetchScene(name) {
  return siteText(`scenes/${encodeURIComponent(name)}`);
}

export class Scenes {
  // run(text, options) runs a scene on the show; menu: the scene menu; refresh() shows the
  // editor's new text in the studio.
  constructor({ editor, menu, run, refresh }) {
    Object.assign(this, { editor, menu, run, refresh });
    this.name = kEditedName;
    this.lineEnd = '\n';  // the line end of the scene in the editor (see line_ends.js)
    this.returnMark = kReturnMark;  // what stands for a carriage return in the editor
    this.edited = false;  // the editor's text was typed into since it was loaded
    this.lastGood = null; // { text, name } of the last scene that reached the show
    this.draftTimer = null;
  }

  // The scene's bytes as text, from the editor (its carriage returns put back).
  editorScene() {
    return fromEditor(this.editor.text, this.lineEnd, this.returnMark);
  }

  // The text into the editor without a run; undoable as Ctrl+Z in the editor.
  put(text, name, { undoable = false } = {}) {
    this.name = name;
    const shown = toEditor(text);
    ({ lineEnd: this.lineEnd, mark: this.returnMark } = shown);
    this.editor.setText(shown.text, { undoable });
    this.edited = false;
    this.refresh();
  }

  // Typing in the editor: the text is an edit, kept as a draft after a pause.
  typed(draftDelayMs) {
    this.edited = true;
    clearTimeout(this.draftTimer);
    this.draftTimer = setTimeout(() => saveDraft(this.name, this.editorScene()), draftDelayMs);
    this.menu.value = '';  // the menu's scene is no longer what the editor holds
  }

  load(text, name, options = {}) {
    const replaced = this.edited ? this.name : null;
    if (replaced) {
      clearTimeout(this.draftTimer);
      saveDraft(replaced, this.editorScene());
    }
    this.put(text, name, { undoable: this.edited });
    const run = this.run(text, options);
    if (replaced) {
      showMessage(`Your edit of ${sceneLabel(replaced)} was replaced: Ctrl+Z in the editor brings it back, and it is kept in this browser.`,
        'info', { label: 'Bring my edit back', run: () => this.restoreDraft(replaced) });
    } else {
      this.offerDraft(name, text);
    }
    return run;
  }

  // A draft kept for name that differs from text is offered with a button.
  offerDraft(name, text) {
    const draft = draftOf(name);
    if (!draft || draft.text === text) return;
    const when = new Date(draft.savedMs).toLocaleString();
    showMessage(`Your edit of ${sceneLabel(name)} from ${when} is kept in this browser.`, 'info',
      { label: 'Open my edit', run: () => this.restoreDraft(name) });
  }

  restoreDraft(name) {
    const draft = draftOf(name);
    if (!draft) return;
    this.load(draft.text, name);
    this.edited = true;  // the draft is an edit: replacing it keeps it too
    if (name !== kEditedName) this.menu.value = '';
  }

  async chooseBundled(name) {
    try {
      this.load(await fetchScene(name), name);
      this.menu.value = name;
      // The address no longer holds the scene on show.
      if (window.location.hash) history.replaceState(null, '', window.location.pathname + window.location.search);
    } catch (error) {
      showMessage(`The scene ${name} cannot be loaded: ${error.message}`);
    }
  }

  // A scene from the link's fragment: true when one was opened; a broken link leaves the
  // page as it was and says why (after the default scene has started, at the page's start).
  // linkOptions(parts) gives the run's options for the link's "&autoplay" and "&frame=N".
  async openFragment({ fallback = null, linkOptions }) {
    let text;
    try {
      text = await decodeFragment(window.location.hash);
    } catch (error) {
      const reason = error instanceof LinkError ? error.message : `it cannot be read (${error.message})`;
      let instead = ' The scene before it is still here.';
      if (fallback) {
        await fallback();
        instead = ` The page shows ${kDefaultScene.replace(/\.scene$/, '')} instead.`;
      }
      showMessage(`This link's scene cannot be opened: ${reason}.${instead}`);
      return true;
    }
    if (text === null) return false;
    this.menu.value = '';
    this.load(text, kEditedName, linkOptions(fragmentParts(window.location.hash)));
    return true;
  }
}
