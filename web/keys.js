// What a key pressed while the show has focus does. The browser's own keys (Tab and
// Shift+Tab, the function keys, anything with Ctrl, Alt or Meta) are never the show's;
// Escape leaves the show; while the show plays, Space pauses, the right arrow steps, Home
// restarts and F switches fullscreen; every other key is the show's key press (it starts
// the show at the prompt and ends it while it plays).
const kModifiers = new Set(['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock', 'NumLock',
  'ScrollLock', 'Fn', 'OS', 'Hyper', 'Super']);
const kPlayerKeys = { ' ': 'pause', ArrowRight: 'step', Home: 'restart', f: 'fullscreen', F: 'fullscreen' };

// event: { key, ctrlKey, altKey, metaKey, repeat }; playing: the show's graphics have
// begun (the player's keys apply, during the show and after it). Returns 'browser' (left to the browser), 'leave', 'ignore' (held key's repeats),
// 'fullscreen', 'pause', 'step', 'restart' or 'key'.
export function showKeyAction(event, playing) {
  const { key } = event;
  if (key === 'F11') return 'fullscreen';
  if (key === 'Tab' || kModifiers.has(key) || /^F\d+$/.test(key)) return 'browser';
  if (event.ctrlKey || event.altKey || event.metaKey) return 'browser';
  if (key === 'Escape') return 'leave';
  if (key === 'Unidentified' || key === 'Dead' || key === 'Process') return 'browser';
  if (event.repeat) return 'ignore';
  if (playing && kPlayerKeys[key]) return kPlayerKeys[key];
  return 'key';
}
