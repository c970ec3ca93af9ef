// A slider and a number field (with its steppers) for every setting command, grouped, each
// showing its legal range; a change writes the zero-padded value at the field's columns.
import { el, uniqueId } from './dom.js';
import { clampToRange, kSettingFields, readSetting, writeSetting } from './settings.js';

// One setting's controls: a field of settings.js.
export function settingControl(studio, setting) {
  const id = uniqueId(`setting-${setting.id}`);
  const range = `${setting.min}–${setting.max}`;
  const slider = el('input', { type: 'range', min: setting.min, max: setting.max, step: 1,
    'aria-label': `${setting.label} (slider)`, 'data-setting': setting.id });
  const number = el('input', { type: 'number', id, min: setting.min, max: setting.max, step: 1, 'data-setting': setting.id });
  const write = (value) => {
    if (!Number.isFinite(value)) return;
    studio.change(writeSetting(studio.text, setting, clampToRange(setting, value)));
  };
  slider.addEventListener('input', () => { number.value = slider.value; });
  slider.addEventListener('change', () => write(Number(slider.value)));
  number.addEventListener('change', () => write(Number(number.value)));
  const element = el('div', { className: 'setting' },
    el('label', { for: id, text: setting.label }), slider, number,
    el('span', { className: 'range', text: range, 'aria-hidden': 'true' }));
  return {
    element,
    refresh(text) {
      const { value, fromDefault } = readSetting(text, setting);
      if (document.activeElement !== number) number.value = String(value);
      slider.value = String(clampToRange(setting, value));
      element.classList.toggle('default', fromDefault);
      element.title = `${fromDefault ? 'not in the script: the show uses ' : ''}${value}; range ${range}`;
    },
  };
}

export class SettingsPanel {
  constructor(studio) {
    this.controls = kSettingFields.filter((setting) => setting.id !== 'os').map((setting) => [setting, settingControl(studio, setting)]);
    const groups = new Map();
    for (const [setting, control] of this.controls) {
      if (!groups.has(setting.group)) groups.set(setting.group, el('fieldset', {}, el('legend', { text: setting.group })));
      groups.get(setting.group).append(control.element);
    }
    this.element = el('section', { className: 'studio-part', 'aria-labelledby': 'studio-settings-title' },
      el('h3', { id: 'studio-settings-title', text: 'Motion and placement' }), ...groups.values());
  }

  refresh(text) {
    for (const [, control] of this.controls) control.refresh(text);
  }
}
