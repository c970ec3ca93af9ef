// Where the editor's scene comes from: a bundled scene (the menu, the gallery), a link's
// fragment, a file, a draft kept in this browser. Loading one puts it into the editor
// (its carriage returns marked) and onto the show; an edited text it replaces stays one
// Ctrl+Z away in the editor and in its draft, and a message says so, with a button that
// brings it back. Each scene's draft has a key of its own (drafts.js): a bundled scene's
// name, or an own key for a scene from a link, a file or New scene.
import { draftOf, isOwnKey, ownKey, saveDraft, titleOf } from './drafts.js';
import { fromEditor, kReturnMark, toEditor } from './line_ends.js';
import { showMessage } from './page_message.js';
import { LinkError, decodeFragment, fragmentParts } from './share.js';

export const kDefaultScene = 'galaxy.scene';
export const kEditedName = 'scene.scene';

// What a message calls the scene kept under a draft key.
export function sceneLabel(key) {
  if (!isOwnKey(key)) return key.replace(/\.scene$/, '');
  const draft = draftOf(key);
  return draft ? `your scene "${titleOf(draft)}"` : 'your scene';
}

// Where an edit is: kept in this browser (under My scenes for one's own), or not at all.
const keptWhere = (key, kept) => (!kept ? 'it could not be kept in this browser (its storage is full or switched off)'
  : isOwnKey(key) ? 'it is kept in this browser, under My scenes' : 'it is kept in this browser');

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
    this.draftKey = ownKey();  // where the editor's text is kept as it is typed
    this.lineEnd = '\n';  // the line end of the scene in the editor (see line_ends.js)
    this.returnMark = kReturnMark;  // what stands for a carriage return in the editor
    this.edited = false;  // the editor's text was typed into since it was loaded
    this.lastGood = null; // { text, name } of the last scene that reached the show
    this.bundled = [];    // the bundled scenes' names, whose drafts are kept under them
    this.draftTimer = null;
    // The last edit before the page goes away is kept at once, not after the pause.
    window.addEventListener('pagehide', () => this.flush());
  }

  // An edit waiting for its pause is kept now: true when it is kept (or none waits).
  flush() {
    if (this.draftTimer === null) return true;
    clearTimeout(this.draftTimer);
    this.draftTimer = null;
    return saveDraft(this.draftKey, this.editorScene());
  }

  // The scene's bytes as text, from the editor (its carriage returns put back).
  editorScene() {
    return fromEditor(this.editor.text, this.lineEnd, this.returnMark);
  }

  // The text into the editor without a run; undoable as Ctrl+Z in the editor.
  // Returns whether Ctrl+Z brings the text before it back. draftKey: where its edits are
  // kept (default: a bundled scene's name; a scene of one's own by its text, so that the
  // same link or file finds its draft again).
  put(text, name, { undoable = false, draftKey = null } = {}) {
    this.name = name;
    this.draftKey = draftKey ?? (this.bundled.includes(name) ? name : ownKey(`${name}\n${text}`));
    const shown = toEditor(text);
    ({ lineEnd: this.lineEnd, mark: this.returnMark } = shown);
    const undone = this.editor.setText(shown.text, { undoable });
    this.edited = false;
    this.refresh();
    return undone;
  }

  // Typing in the editor: the text is an edit, kept as a draft after a pause.
  typed(draftDelayMs) {
    this.edited = true;
    clearTimeout(this.draftTimer);
    this.draftTimer = setTimeout(() => this.flush(), draftDelayMs);
    this.menu.value = '';  // the menu's scene is no longer what the editor holds
  }

  // draftKey: as put's.
  load(text, name, options = {}, draftKey = null) {
    const replaced = this.edited ? this.draftKey : null;
    let kept = true;
    if (replaced) {
      clearTimeout(this.draftTimer);
      this.draftTimer = null;
      kept = saveDraft(replaced, this.editorScene());
    }
    const undone = this.put(text, name, { undoable: this.edited, draftKey });
    const run = this.run(text, options);
    if (replaced) {
      const back = kept ? { label: 'Bring my edit back', run: () => this.restoreDraft(replaced) } : null;
      const undo = undone ? ': Ctrl+Z in the editor brings it back, and ' : '; ';
      showMessage(`Your edit of ${sceneLabel(replaced)} was replaced${undo}${keptWhere(replaced, kept)}.`, 'info', back);
    } else {
      this.offerDraft(this.draftKey, text);
    }
    return run;
  }

  // A draft kept under key that differs from text is offered with a button.
  offerDraft(key, text) {
    const draft = draftOf(key);
    if (!draft || draft.text === text) return;
    const when = new Date(draft.savedMs).toLocaleString();
    showMessage(`Your edit of ${sceneLabel(key)} from ${when} ${keptWhere(key, true).replace(/^it /, '')}.`, 'info',
      { label: 'Open my edit', run: () => this.restoreDraft(key) });
  }

  // The draft kept under key into the editor: a bundled scene's under its name, one's own
  // as the edited scene.
  restoreDraft(key) {
    const draft = draftOf(key);
    if (!draft) return;
    this.load(draft.text, isOwnKey(key) ? kEditedName : key, {}, key);
    this.edited = true;  // the draft is an edit: replacing it keeps it too
    this.menu.value = '';
  }

  // A new scene of one's own (New scene), kept under a fresh key once it is edited.
  openNew(text) {
    this.menu.value = '';
    return this.load(text, kEditedName, {}, ownKey());
  }

  async chooseBundled(name) {
    try {
      this.load(await fetchScene(name), name, {}, name);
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
