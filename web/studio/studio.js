// The scene studio beside the editor: the picture painter, the palette editor, the
// setting controls, the object table and the off-screen overlay. The editor's text is the
// only state: every control shows what the text says (refreshed on every edit) and writes
// its change into the text as one undo step. Each change runs the show again at once:
// from the frame it had reached, or from the start when the scene's structure (its lines'
// commands) changed.
import { el } from './dom.js';
import { ObjectTable } from './object_table.js';
import { Overlay } from './overlay.js';
import { Painter } from './painter.js';
import { PaletteEditor } from './palette_editor.js';
import { SettingsPanel } from './settings_panel.js';
import { splitLines } from './script_text.js';
import { writeText } from './text_write.js';
import { focusKeyOf, keepUndoOnControls, restoreFocus } from './focus_keep.js';
import { fixFor, newSceneText } from './template.js';
import { keepPreviewInView } from './preview.js';

// The commands of the script's lines in order: what a change must keep for the show to
// go on from the frame it had reached.
export function structureOf(text) {
  return splitLines(text).map((line) => (/^[a-z]/.test(line) ? line.slice(0, 2) : '')).join('\n');
}

export class Studio {
  // source: the editor's text area; stage: the element holding the screen; live: { rerun({
  // fromStart }) } runs the show on the editor's new text; settled(): a promise of the end
  // of the editor's edit under way (a long paste undone by steps), or null.
  constructor({ container, source, stage, live, settled = () => null }) {
    this.source = source;
    this.live = live;
    this.settled = settled;
    this.liveToggle = el('input', { type: 'checkbox', checked: true });
    this.painter = new Painter(this);
    this.palette = new PaletteEditor(this);
    this.settings = new SettingsPanel(this);
    this.objects = new ObjectTable(this);
    this.overlay = new Overlay(this, stage);
    this.parts = [this.painter, this.palette, this.settings, this.objects, this.overlay];
    // "New scene": a scene that shows at once, opened as a scene of one's own by the page.
    this.newButton = el('button', { type: 'button', className: 'studio-new', text: 'New scene',
      title: 'Start from a ring that turns in the smoke: sizes, a palette and a duration are written',
      onclick: () => (this.live?.newScene ? this.live.newScene(newSceneText()) : this.change(newSceneText())) });
    container.append(
      el('h2', { text: 'Studio' }),
      this.newButton,
      el('label', { className: 'studio-live' }, this.liveToggle, ' Run every change at once'),
      el('div', { className: 'studio-parts' }, ...this.parts.map((part) => part.element)));
    this.container = container;
    keepPreviewInView(stage, container);
    source.addEventListener('input', () => this.refresh());
    keepUndoOnControls(container, source, (before) => this.runChanged(before), settled);
    // The painter shows the picture the caret is in.
    const follow = () => {
      if (document.activeElement !== source) return;
      this.painter.followLine(source.value.slice(0, source.selectionStart).split('\n').length - 1);
    };
    for (const event of ['click', 'keyup']) source.addEventListener(event, follow);
    this.refresh();
  }

  // The editor's finding d as a fix the studio writes ({ label, run }), or null.
  fixFor(d) {
    const fix = fixFor(d.message);
    return fix && { label: fix.label, run: () => this.change(fix.apply(this.text)) };
  }

  get text() {
    return this.source.value;
  }

  // A rebuilt table hands the focus it held to the rebuilt control.
  refresh() {
    const text = this.text;
    const held = document.activeElement;
    const focusKey = focusKeyOf(this.container);
    for (const part of this.parts) part.refresh(text);
    restoreFocus(this.container, focusKey, held);
  }

  // A control's new text: written as one undo step, shown by every control, and run. The
  // focus stays on the control, or goes to focus (a data-focus key: where a moved row's
  // control now is) or to the rebuilt control's twin.
  change(newText, { focus = null } = {}) {
    // While the editor puts a long paste in by steps, the text is not the control's to write.
    if (this.settled()) return;
    const before = this.text;
    const held = document.activeElement;
    const focusKey = focus ?? focusKeyOf(this.container);
    // The text area's input event has every control refreshed.
    const written = writeText(this.source, newText);
    if (focusKey) restoreFocus(this.container, focusKey, held);
    if (written) this.runChanged(before);
  }

  // The show runs the text changed from before (by a control, or undone on one).
  runChanged(before) {
    if (before === this.text || !this.liveToggle.checked || !this.live) return;
    this.live.rerun({ fromStart: structureOf(before) !== structureOf(this.text) });
  }
}

export function mountStudio(options) {
  return new Studio(options);
}
