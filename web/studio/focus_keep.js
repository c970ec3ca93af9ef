// Keeping the person's focus while the studio rebuilds its tables. A control that a
// rebuild may replace carries data-focus="GROUP:INDEX:WHAT" (a ramp's First field is
// "ramp:2:first"); the focus then goes to its twin in the rebuilt table: the element with
// the same key, the nearest enabled control of the same row when that one is disabled,
// the same field of the nearest row when the row is gone, or the group's fallback
// (data-focus="GROUP:fallback"). Undo and redo pressed on a control undo the editor's
// text without leaving the control.

function parsed(key) {
  const [group, index, what] = key.split(':');
  return { group, index: Number(index), what };
}

const enabled = (element) => !element.disabled && element.isConnected;

// The key of the focused element when it is one of container's keyed controls.
export function focusKeyOf(container, element = document.activeElement) {
  if (!element || !container.contains(element)) return null;
  return element.closest('[data-focus]')?.dataset.focus ?? null;
}

export function twinOf(container, key) {
  const all = [...container.querySelectorAll('[data-focus]')];
  const exact = all.find((element) => element.dataset.focus === key);
  if (exact && enabled(exact)) return exact;
  const wanted = parsed(key);
  const keyed = all.map((element) => ({ element, ...parsed(element.dataset.focus) }))
    .filter((c) => c.group === wanted.group && Number.isFinite(c.index) && enabled(c.element));
  if (exact) {
    // Disabled (an Up button on the first row): its nearest neighbour in the same row.
    const row = keyed.filter((c) => c.index === wanted.index);
    const at = all.indexOf(exact);
    row.sort((a, b) => Math.abs(all.indexOf(a.element) - at) - Math.abs(all.indexOf(b.element) - at));
    if (row.length) return row[0].element;
  }
  const nearest = (candidates) => candidates
    .sort((a, b) => Math.abs(a.index - wanted.index) - Math.abs(b.index - wanted.index))[0]?.element;
  return nearest(keyed.filter((c) => c.what === wanted.what)) ?? nearest(keyed)
    ?? all.find((element) => element.dataset.focus === `${wanted.group}:fallback` && enabled(element)) ?? null;
}

// Gives the focus back to key's control (or its twin) unless the focus is still on a
// control of the container that was not replaced. held: the element that had the focus:
// a number field replaced by its exact twin takes the twin's place again (the twin's
// value and name), so that its caret stays where the person left it (its handlers must
// read what they change at the time of the event, not keep it from when they were made).
export function restoreFocus(container, key, held = null) {
  if (!key) return;
  const active = document.activeElement;
  if (active && active !== document.body && container.contains(active) && active.dataset.focus === key) return;
  const twin = twinOf(container, key);
  // Only the same control in the same place: a moved row's field is a field of another row.
  if (held && !held.isConnected && held.dataset.focus === key && twin?.dataset.focus === key
    && held.type === 'number' && twin.type === 'number') {
    for (const name of ['aria-label', 'min', 'max']) {
      if (twin.hasAttribute(name)) held.setAttribute(name, twin.getAttribute(name));
    }
    if (held.value !== twin.value) held.value = twin.value;
    twin.replaceWith(held);
    held.focus({ preventScroll: true });
    return;
  }
  twin?.focus({ preventScroll: true });
}

// Text fields keep their own undo while they hold typing not yet committed by a change.
const kTyping = new Set(['text', 'number', 'search']);

// undone(before): the text was undone or redone from before, by a key on a control;
// called once the editor has settled (settled(): a promise of the end of the steps that
// follow an undo, for a long paste, or null).
export function keepUndoOnControls(container, source, undone = () => {}, settled = () => null) {
  const typing = new WeakSet();
  container.addEventListener('input', (event) => {
    if (kTyping.has(event.target.type)) typing.add(event.target);
  });
  container.addEventListener('change', (event) => typing.delete(event.target));
  container.addEventListener('keydown', (event) => {
    if (!(event.ctrlKey || event.metaKey) || event.altKey) return;
    const key = event.key.toLowerCase();
    const command = key === 'z' ? (event.shiftKey ? 'redo' : 'undo') : key === 'y' && !event.shiftKey ? 'redo' : null;
    if (!command || typing.has(event.target)) return;
    event.preventDefault();
    if (settled()) return;  // the editor's steps under way come first
    const target = event.target;
    const focusKey = focusKeyOf(container, target);
    source.focus({ preventScroll: true });
    const { scrollTop, scrollLeft, value: before } = source;
    document.execCommand(command, false);
    source.scrollTop = scrollTop;
    source.scrollLeft = scrollLeft;
    if (target.isConnected) target.focus({ preventScroll: true });
    else restoreFocus(container, focusKey, target);
    const pending = settled();
    if (pending) pending.then(() => undone(before));
    else undone(before);
  });
}
