// A slider and a number field (with its steppers) for every setting command, grouped, each
// showing its legal range; a change writes the zero-padded value at the field's columns.
import { el, uniqueId } from './dom.js';
import { clampToRange, kSettingFields, readSetting, writeSetting } from './settings.js';

// One setting's controls; spec as in settings.js.
export function settingControl(studio, spec) {
  const id = uniqueId(`setting-${spec.id}`);
  const range = `${spec.min}–${spec.max}`;
  const slider = el('input', { type: 'range', min: spec.min, max: spec.max, step: 1,
    'aria-label': `${spec.label} (slider)`, 'data-setting': spec.id });
  const number = el('input', { type: 'number', id, min: spec.min, max: spec.max, step: 1, 'data-setting': spec.id });
  const write = (value) => {
    if (!Number.isFinite(value)) return;
    studio.change(writeSetting(studio.text, spec, clampToRange(spec, value)));
  };
  slider.addEventListener('input', () => { number.value = slider.value; });
  slider.addEventListener('change', () => write(Number(slider.value)));
  number.addEventListener('change', () => write(Number(number.value)));
  const element = el('div', { className: 'setting' },
    el('label', { for: id, text: spec.label }), slider, number,
    el('span', { className: 'range', text: range, 'aria-hidden': 'true' }));
  return {
    element,
    refresh(text) {
      const { value, fromDefault } = readSetting(text, spec);
      if (document.activeElement !== number) number.value = String(value);
      slider.value = String(clampToRange(spec, value));
      element.classList.toggle('default', fromDefault);
      element.title = `${fromDefault ? 'not in the script: the show uses ' : ''}${value}; range ${range}`;
    },
  };
}

export class SettingsPanel {
  constructor(studio) {
    this.controls = kSettingFields.filter((spec) => spec.id !== 'os').map((spec) => [spec, settingControl(studio, spec)]);
    const groups = new Map();
    for (const [spec, control] of this.controls) {
      if (!groups.has(spec.group)) groups.set(spec.group, el('fieldset', {}, el('legend', { text: spec.group })));
      groups.get(spec.group).append(control.element);
    }
    this.element = el('section', { className: 'studio-part', 'aria-labelledby': 'studio-settings-title' },
      el('h3', { id: 'studio-settings-title', text: 'Motion and placement' }), ...groups.values());
  }

  refresh(text) {
    for (const [, control] of this.controls) control.refresh(text);
  }
}
