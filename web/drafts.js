// Drafts: the editor's text kept in the browser's local storage as it is typed, one per
// scene name (a bundled scene's, or "scene.scene" for a scene of one's own or from a
// link), with the time it was kept. Storage that is full or switched off keeps nothing
// and says nothing: the page works as before.
const kPrefix = 'smokedots.draft:';

export function saveDraft(name, text) {
  try {
    localStorage.setItem(kPrefix + name, JSON.stringify({ text, savedMs: Date.now() }));
  } catch {}
}

// { text, savedMs } or null.
export function draftOf(name) {
  try {
    const draft = JSON.parse(localStorage.getItem(kPrefix + name));
    return draft && typeof draft.text === 'string' ? draft : null;
  } catch {
    return null;
  }
}

export function dropDraft(name) {
  try {
    localStorage.removeItem(kPrefix + name);
  } catch {}
}
