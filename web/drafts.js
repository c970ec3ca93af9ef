// Drafts: the editor's text kept in the browser's local storage as it is typed, with the
// time it was kept. A bundled scene's draft is kept under its name; every scene of one's
// own (from a link, a file, New scene) under a key of its own ("own:..."), with the title
// the person gave it, so that one scene's draft never takes another's place. Storage that
// is full or switched off keeps nothing: saveDraft says so, and the page works as before.
const kPrefix = 'smokedots.draft:';
const kOwn = 'own:';
// The one draft slot all scenes of one's own shared before they had keys of their own.
const kSharedSlot = 'scene.scene';
export const kDraftsChanged = 'smokedots-drafts';

const changed = () => window.dispatchEvent(new Event(kDraftsChanged));

// True when the draft was kept.
export function saveDraft(key, text) {
  try {
    const title = draftOf(key)?.title;
    localStorage.setItem(kPrefix + key, JSON.stringify({ text, savedMs: Date.now(), ...(title ? { title } : {}) }));
    changed();
    return true;
  } catch {
    return false;
  }
}

// { text, savedMs, title? } or null.
export function draftOf(key) {
  try {
    const draft = JSON.parse(localStorage.getItem(kPrefix + key));
    return draft && typeof draft.text === 'string' ? draft : null;
  } catch {
    return null;
  }
}

export function dropDraft(key) {
  try {
    localStorage.removeItem(kPrefix + key);
    changed();
  } catch {}
}

export function renameDraft(key, title) {
  const draft = draftOf(key);
  if (!draft) return false;
  try {
    localStorage.setItem(kPrefix + key, JSON.stringify({ ...draft, title: title.trim() || undefined }));
    changed();
    return true;
  } catch {
    return false;
  }
}

// A short, stable hash of text (FNV-1a), for the keys of scenes from links and files:
// the same link opened again finds its draft.
function hashOf(text) {
  let hash = 0x811c9dc5;
  for (let i = 0; i < text.length; i += 1) hash = Math.imul(hash ^ text.charCodeAt(i), 0x01000193) >>> 0;
  return hash.toString(36);
}

// The key of a scene of one's own: from what it came from (a link's or a file's text), or
// a fresh one (New scene).
export function ownKey(from = null) {
  return from === null ? `${kOwn}new-${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 6)}`
    : `${kOwn}${hashOf(from)}`;
}

export const isOwnKey = (key) => key.startsWith(kOwn) || key === kSharedSlot;

// A scene's title: the one given, else its first comment line, else "untitled scene".
export function titleOf(draft) {
  if (draft.title) return draft.title;
  const comment = /^#[#\s]*(\S.*)$/m.exec(draft.text.split('\n').find((line) => /^#\s*\S/.test(line)) ?? '');
  return comment ? comment[1].trim().slice(0, 80) : 'untitled scene';
}

// The drafts of one's own scenes, newest first: [{ key, title, savedMs }].
export function ownDrafts() {
  const found = [];
  try {
    for (let i = 0; i < localStorage.length; i += 1) {
      const key = localStorage.key(i).slice(kPrefix.length);
      if (!localStorage.key(i).startsWith(kPrefix) || !isOwnKey(key)) continue;
      const draft = draftOf(key);
      if (draft) found.push({ key, title: titleOf(draft), savedMs: draft.savedMs });
    }
  } catch {}
  return found.sort((a, b) => b.savedMs - a.savedMs);
}
