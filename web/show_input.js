// The person's keys, clicks and taps for the show. Keys are the show's only while the show
// (its section) has focus, or the screen is full; clicks and taps on the screen are its
// key presses, unless two make a double click (fullscreen). F11 switches the screen's
// fullscreen wherever the focus is, as the browser's own would.
import { showKeyAction } from './keys.js';
import { showMessage } from './page_message.js';

const kDoubleClickMs = 300;
// The text screen scrolls its kept rows with the arrow and page keys; its other keys are
// the show's, as are the keys of the show's section. The player's controls keep theirs.
const kScrollKeys = new Set(['ArrowUp', 'ArrowDown', 'PageUp', 'PageDown']);

// The browser takes the focus from an element outside the full screen; it is given back
// when the screen is small again. In the full screen the show has the keys.
export function fullscreenSwitch(stage) {
  let focusBefore = null;
  document.addEventListener('fullscreenchange', () => {
    if (document.fullscreenElement || !focusBefore) return;
    const back = focusBefore;
    focusBefore = null;
    if (document.activeElement === document.body && back.isConnected) back.focus({ preventScroll: true });
  });
  return () => {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
      return;
    }
    focusBefore = document.activeElement;
    stage.requestFullscreen().catch((error) => showMessage(`No fullscreen here: ${error.message}`));
  };
}

// show: the ShowView; elements: { show, stage, textScreen }.
export function bindShowInput({ show, player, elements, toggleFullscreen }) {
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'F11' || event.ctrlKey || event.altKey || event.metaKey) return;
    event.preventDefault();
    toggleFullscreen();
  });

  function showKeyDown(event, onTextScreen) {
    if (onTextScreen && kScrollKeys.has(event.key)) return;
    const state = show.state();
    const action = event.key === 'F11' ? 'browser'
      : showKeyAction(event, ['playing', 'paused', 'ended'].includes(state));
    if (action === 'browser') return;
    event.preventDefault();
    switch (action) {
      case 'leave':
        if (event.target !== document.body) event.target.blur();
        break;
      case 'pause':
        if (state === 'playing' || state === 'paused') player.setPaused(!player.paused);
        break;
      case 'step':
        if (state === 'playing' || state === 'paused') player.step();
        break;
      case 'restart':
        show.restart();
        break;
      case 'fullscreen':
        toggleFullscreen();
        break;
      case 'key':
        show.key();
        break;
    }
  }

  elements.show.addEventListener('keydown', (event) => {
    const onTextScreen = event.target === elements.textScreen;
    if (event.target !== elements.show && !onTextScreen) return;
    showKeyDown(event, onTextScreen);
  });
  document.body.addEventListener('keydown', (event) => {
    if (event.target === document.body && document.fullscreenElement === elements.stage) showKeyDown(event, false);
  });

  // A click or a tap on the screen is a key press too, unless it is the first of a double
  // one (which switches fullscreen): it counts once the double click's time has passed. On
  // the screen, a double click is a second click within that time, by the page's own clock:
  // the browser's own interval is longer, and a second tap between the two would otherwise
  // be neither a key nor, as the first had already counted, a whole double click.
  let pendingClick = null;
  for (const element of [elements.stage, elements.textScreen]) {
    const onStage = element === elements.stage;
    element.addEventListener('click', (event) => {
      const secondOfDouble = onStage ? pendingClick !== null : event.detail >= 2;
      clearTimeout(pendingClick);
      pendingClick = null;
      if (secondOfDouble) {
        if (onStage) toggleFullscreen();
        return;
      }
      const run = show.active;
      pendingClick = setTimeout(() => {
        pendingClick = null;
        if (run && !run.ended && run === show.active) run.addKey();
      }, onStage ? kDoubleClickMs : 0);
    });
  }
}
