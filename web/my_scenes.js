// My scenes: a list of the drafts of one's own scenes (from links, files and New scene),
// newest first, each opened, renamed or deleted with its buttons. A scene's name is the
// title given to it here, else its first comment line. The list follows the drafts as
// they are kept, but is not rebuilt under the person's hands: a change waits while the
// focus is inside it, and a rebuilt list gives the focus to the same scene's button.
import { dropDraft, kDraftsChanged, ownDrafts, renameDraft } from './drafts.js';

export class MyScenes {
  // details: the <details> holding list (a <ul>); open(key) opens a draft in the editor.
  constructor({ details, list, open }) {
    Object.assign(this, { details, list, open });
    this.summary = details.querySelector('summary');
    this.stale = true;
    window.addEventListener(kDraftsChanged, () => this.changed());
    window.addEventListener('storage', () => this.changed());
    details.addEventListener('toggle', () => this.render());
    // The focus leaving the list lets a waiting change in. A focused button taken out of
    // the list (Rename puts a field in its place) loses the focus too, so whether it left
    // is asked once the focus has settled.
    list.addEventListener('focusout', (event) => {
      if (list.contains(event.relatedTarget) || !this.stale) return;
      setTimeout(() => {
        if (this.stale && !list.contains(document.activeElement)) this.render();
      }, 0);
    });
    this.render();
  }

  changed() {
    this.stale = true;
    if (!this.list.contains(document.activeElement)) this.render();
  }

  render(focus = null) {
    const drafts = ownDrafts();
    this.summary.textContent = `My scenes (${drafts.length})`;
    if (!this.details.open && !focus) return;
    this.stale = false;
    const active = document.activeElement;
    const keep = focus ?? (this.list.contains(active) ? [active.closest('li')?.dataset.key, active.dataset.what] : null);
    if (!drafts.length) {
      this.list.replaceChildren(Object.assign(document.createElement('li'), {
        className: 'my-none', textContent: 'None yet: a scene you edit from a link, a file or New scene is kept here.' }));
    } else {
      this.list.replaceChildren(...drafts.map((draft) => this.item(draft)));
    }
    if (keep) {
      const items = [...this.list.querySelectorAll('li[data-key]')];
      const item = items.find((li) => li.dataset.key === keep[0]) ?? items[Math.min(keep[2] ?? 0, items.length - 1)];
      (item?.querySelector(`[data-what="${keep[1]}"]`) ?? item?.querySelector('button') ?? this.summary).focus();
    }
  }

  item({ key, title, savedMs }) {
    const button = (text, what, label, run) => {
      const b = Object.assign(document.createElement('button'), { type: 'button', textContent: text });
      b.dataset.what = what;
      if (label) b.setAttribute('aria-label', label);
      b.addEventListener('click', run);
      return b;
    };
    const li = document.createElement('li');
    li.dataset.key = key;
    const when = Object.assign(document.createElement('span'), { className: 'my-when',
      textContent: `kept ${new Date(savedMs).toLocaleString()}` });
    li.append(button(title, 'open', `Open ${title}`, () => this.open(key)), ' ', when, ' ',
      button('Rename', 'rename', `Rename ${title}`, () => this.rename(li, key, title)),
      button('Delete', 'delete', `Delete ${title}`, () => {
        const index = [...this.list.children].indexOf(li);
        dropDraft(key);
        this.render([null, 'open', index]);
      }));
    return li;
  }

  // The title as a text field: Enter keeps it, Escape leaves it as it was.
  rename(li, key, title) {
    const field = Object.assign(document.createElement('input'), { type: 'text', value: title });
    field.setAttribute('aria-label', `New name for ${title}`);
    const done = (save) => {
      if (save) renameDraft(key, field.value);
      this.render([key, 'rename']);
    };
    field.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') done(true);
      else if (event.key === 'Escape') done(false);
      else return;
      event.preventDefault();
    });
    const save = Object.assign(document.createElement('button'), { type: 'button', textContent: 'Keep name' });
    save.addEventListener('click', () => done(true));
    li.replaceChildren(field, ' ', save);
    field.focus();
    field.select();
  }
}
