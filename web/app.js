// The page: the show's screen, its player and text screen, the scene editor, the bundled
// scenes, Run, Share, the picture download and fullscreen. Keys are the show's only while
// the show (its section) has focus; clicks and taps on the screen are its key presses.
// Nothing moves the focus but the user and the Run button, which takes it to the show.
import { draftOf, saveDraft } from './drafts.js';
import { ConsoleLog } from './console_log.js';
import { Editor } from './editor.js';
import { Gallery } from './gallery.js';
import { showKeyAction } from './keys.js';
import { fromEditor, kReturnMark, toEditor } from './line_ends.js';
import { Player } from './player.js';
import { Recording, recordingSupported } from './recorder.js';
import { Screen } from './screen.js';
import { LinkError, decodeFragment, encodeScene, fragmentParts, kMaxLinkLength, linkFor, sceneTooLarge } from './share.js';
import { TextScreen } from './text_screen.js';
import { checkScene, preloadModule, smokeStepTarget, startRun } from './run.js';
// studio: the scene studio beside the editor (web/studio/).
import { mountStudio } from './studio/studio.js';

const $ = (id) => document.getElementById(id);
const screen = new Screen($('screen'));
const textScreen = new TextScreen($('text-screen'));
const consoleLog = new ConsoleLog($('console-log'));
const editor = new Editor({
  source: $('source'),
  gutter: $('gutter'),
  marks: $('marks'),
  ruler: $('ruler'),
  rulerFields: $('ruler-fields'),
  rulerScale: $('ruler-scale'),
  rulerHelp: $('ruler-help'),
  rulerSay: $('ruler-say'),
  diagnostics: $('diagnostics'),
});
const player = new Player({
  play: $('play'),
  step: $('step'),
  restart: $('restart'),
  frame: $('frame'),
  rate: $('rate'),
  seekForm: $('seek'),
  seekInput: $('seek-frame'),
  progress: $('seek-progress'),
});

const kDefaultScene = 'galaxy.scene';
const kEditedName = 'scene.scene';
const kDoubleClickMs = 300;
const kCheckDelayMs = 400;
const kDraftDelayMs = 300;

let activeRun = null;  // the host of the run the page shows
let lastGood = null;   // { text, name } of the last scene that reached the show
let sceneName = kEditedName;
let lineEnd = '\n';    // the line end of the scene in the editor (see line_ends.js)
let returnMark = kReturnMark;  // what stands for a carriage return in the editor
let edited = false;    // the editor's text was typed into since it was loaded
let draftTimer = null;
let nextRunId = 1;
let checkFindings = [];  // the checker's findings on checkedText
let checkedText = null;
let runFindings = [];    // the error line that stopped the run
let checkSequence = 0;
let checkTimer = null;

// The scene's bytes as text, from the editor (its carriage returns put back).
const editorScene = () => fromEditor(editor.text, lineEnd, returnMark);

function showMessage(text, kind = 'error', action = null) {
  const box = $('message');
  box.className = kind;
  box.replaceChildren(text);
  if (action) {
    const button = document.createElement('button');
    button.textContent = action.label;
    button.addEventListener('click', action.run);
    box.append(' ', button);
  }
  box.hidden = false;
}

function hideMessage() {
  $('message').hidden = true;
}

// "name:line: message" as the show writes its error lines.
function diagnosticOf(line) {
  const match = /^(.*?):(\d+): (.*)$/.exec(line);
  if (match) return { line: Number(match[2]), column: null, message: match[3], severity: 'error' };
  return { line: null, column: null, message: line, severity: 'error' };
}

// What the show is doing, for the screen's caption, its text alternative and the cursor.
function showState(host = activeRun) {
  if (!host) return 'loading';
  if (host.ended) return host.status === 0 ? 'ended' : 'stopped';
  if (host.graphics) return player.paused ? 'paused' : 'playing';
  return host.waitingForKey ? 'waiting' : 'loading';
}

function updateShowState() {
  const state = showState();
  const scene = sceneName.replace(/\.scene$/, '');
  const captions = {
    waiting: 'Click here, tap or press a key to start the show',
    stopped: 'The scene stopped: see the message and the editor',
  };
  const caption = $('stage-caption');
  caption.textContent = captions[state] ?? '';
  caption.hidden = !captions[state];
  const described = {
    loading: 'loading',
    waiting: 'waiting for a key to start',
    playing: 'playing',
    paused: `paused at frame ${player.frame}`,
    ended: 'ended; the report is on the text screen',
    stopped: 'stopped with an error',
  };
  $('screen').setAttribute('aria-label', `The show's screen, ${scene}: ${described[state]}`);
  textScreen.setBlinking(state === 'waiting');
  player.waiting = state === 'waiting';
  player.render();
  $('show').dataset.state = state;
}

function makeHost(text, name, { autoplay = false } = {}) {
  const keyWaiters = [];
  const releaseWaiters = [];
  // A waiting run resumes after the page's own work is done, never inside it.
  const wake = (waiters) => {
    for (const waiter of waiters.splice(0)) setTimeout(waiter, 0);
  };
  const host = {
    id: nextRunId++,
    text,
    name,
    retired: false,
    ended: false,
    status: null,
    keys: 0,
    stepCredits: 0,
    autostart: autoplay,
    waitingForKey: false,
    stdout: [],  // the bytes written, in chunks
    stdoutLength: 0,
    errors: [],
    graphics: false,
    write(bytes) {
      host.stdout.push(bytes);
      host.stdoutLength += bytes.length;
      textScreen.write(bytes);
      consoleLog.write(bytes);
    },
    cursor(column, row) {
      consoleLog.flush();  // text placed elsewhere on the screen is a line of its own
      textScreen.setCursor(column, row);
    },
    clear: () => textScreen.clear(),
    error(line) {
      host.errors.push(line);
      textScreen.writeText(`smokedots: ${line}\n`);
      consoleLog.write(new TextEncoder().encode(`smokedots: ${line}\n`));
    },
    keyWaiting: () => host.keys > 0,
    // The script has been read without a stop once the start key is awaited.
    takeKey() {
      if (!host.readingDone) {
        host.readingDone = true;
        lastGood = { text, name };
      }
      if (host.autostart) {
        host.autostart = false;
        return true;
      }
      if (host.keys === 0) {
        if (!host.waitingForKey) {
          host.waitingForKey = true;
          updateShowState();
        }
        return false;
      }
      host.keys -= 1;
      host.waitingForKey = false;
      return true;
    },
    whenKey(wakeUp) {
      keyWaiters.push(wakeUp);
      if (host.retired || host.keys > 0) wake(keyWaiters);
    },
    addKey() {
      host.keys += 1;
      wake(keyWaiters);
      wake(releaseWaiters);
    },
    // The player holds the show after a shown frame while paused, unless a step or a key
    // lets it go on.
    frameHeld() {
      if (host.retired || host.keys > 0) return false;
      if (recording?.behind()) return true;  // the recording's encoder catches up first
      if (!player.paused) return false;
      if (host.stepCredits > 0) {
        host.stepCredits -= 1;
        return false;
      }
      return true;
    },
    frameHeldNow() {
      if (host.retired || host.keys > 0) return false;
      return Boolean(recording?.behind()) || (player.paused && host.stepCredits === 0);
    },
    whenReleased(wakeUp) {
      releaseWaiters.push(wakeUp);
      if (!host.frameHeldNow()) wake(releaseWaiters);
    },
    release({ step = false } = {}) {
      if (step) host.stepCredits += 1;
      wake(releaseWaiters);
    },
    retire() {
      host.retired = true;
      wake(keyWaiters);
      wake(releaseWaiters);
    },
    seekProgress: (frame, startFrame) => player.seekProgress(frame, startFrame),
    graphicsMode(on) {
      host.graphics = on;
      if (on) screen.clear();
      updateShowState();
    },
    present(indices, rgba, frame) {
      const now = performance.now();
      if (host.firstPresentMs === undefined) host.firstPresentMs = now;
      host.lastPresentMs = now;
      screen.present(indices, rgba);
      player.presented(frame);
      if (player.paused) updateShowState();
    },
    show: (indices, rgba) => screen.show(indices, rgba),
    runEnds(status) {
      if (host.ended) return;
      host.ended = true;
      host.status = status;
      if (host.retired) return;
      consoleLog.flush();
      player.ended();
      updateShowState();
      if (status !== 0) reportFailure(host);
    },
    failed(what) {
      if (host.ended) return;
      host.ended = true;
      host.status = -1;
      if (host.retired) return;
      updateShowState();
      showMessage(`The show could not run: ${what}`);
    },
  };
  return host;
}

function showFindings() {
  // The run's own error line stands first; the checker's stop at the same line is the same.
  const stops = new Set(runFindings.map((d) => d.line));
  const checked = checkFindings.filter((d) => !(d.severity === 'error' && stops.has(d.line)));
  editor.setDiagnostics([...runFindings, ...checked]);
}

// The checker's findings as the editor lists them: warnings at their line and column, a
// stop as an error at its line.
function findingsOf(check) {
  const findings = check.warnings.map((w) => ({
    line: w.line > 0 ? w.line : null,
    column: w.column > 0 ? w.column : null,
    message: w.message,
    severity: 'warning',
  }));
  if (check.stopStatus !== 0) {
    const stop = diagnosticOf(check.stopMessage || `the show would stop with status ${check.stopStatus}`);
    findings.unshift({ ...stop, line: check.stopLine > 0 ? check.stopLine : stop.line });
  }
  return findings;
}

// Checks the editor's text (at once, or after a pause in typing) and shows the findings
// if the text is still the same when they come.
function checkEditorText({ delayMs = 0 } = {}) {
  clearTimeout(checkTimer);
  const sequence = ++checkSequence;
  checkTimer = setTimeout(async () => {
    const text = editor.text;
    const scene = editorScene();
    if (sceneTooLarge(scene)) return;
    try {
      const check = await checkScene({ sceneBytes: new TextEncoder().encode(scene), name: sceneName });
      if (sequence !== checkSequence || text !== editor.text) return;
      checkFindings = findingsOf(check);
      checkedText = text;
      showFindings();
    } catch (error) {
      console.warn('smokedots: the scene check failed:', error);
    }
  }, delayMs);
}

function reportFailure(host) {
  runFindings = host.errors.map(diagnosticOf);
  showFindings();
  const first = runFindings[0];
  const where = first && first.line ? ` at line ${first.line}: ${first.message}` : first ? `: ${first.message}` : '';
  const action = lastGood && lastGood.text !== editorScene()
    ? { label: 'Back to the last good scene', run: () => loadScene(lastGood.text, lastGood.name) }
    : null;
  showMessage(`The scene stopped with status ${host.status}${where}.`, 'error', action);
}

// Starts the show on the scene text (its bytes as they are); the run before it, if any,
// ends at once. options: fps and frames as --fps and --frames, startFrame as
// --start-frame, autoplay: start without waiting for a key, checkDelayMs: when the scene
// checker looks at the editor (the studio lets the first frames come first).
function run(text = editorScene(), { fps = 70, frames = -1, startFrame = 0, autoplay = false, name = sceneName,
  checkDelayMs = 0 } = {}) {
  const tooLarge = sceneTooLarge(text);
  if (tooLarge) {
    showMessage(`The scene is too large to run (${tooLarge}).`);
    return null;
  }
  const sceneBytes = new TextEncoder().encode(text);
  if (activeRun) activeRun.retire();
  hideMessage();
  runFindings = [];
  if (editor.text !== checkedText) checkFindings = [];
  showFindings();
  checkEditorText({ delayMs: checkDelayMs });
  textScreen.reset();
  consoleLog.reset();
  screen.clear();
  screen.framesPresented = 0;
  const host = makeHost(text, name, { autoplay: autoplay || startFrame > 0 });
  activeRun = host;
  player.attach(host, startFrame);
  updateShowState();
  document.title = `smokedots - ${name}`;  // as the window is titled
  startRun({ sceneBytes, name, fps, frames, startFrame, host }).catch((error) => host.failed(String(error)));
  return host;
}

// studio: a change made with the studio's controls runs the show again. A show under way
// goes on from the frame on the screen, shown again as the change makes it (from the first
// frame when the scene's structure changed), paused or playing as the player was;
// otherwise the new run waits for its start key as usual.
const studio = mountStudio({
  container: $('studio'),
  source: $('source'),
  stage: $('stage'),
  live: {
    rerun({ fromStart }) {
      const before = activeRun;
      const showing = Boolean(before && before.graphics && !before.ended && !before.retired);
      const startFrame = showing && !fromStart ? Math.max(0, player.frame - 1) : 0;
      // The check waits as it does while typing, so that it does not delay the first frame.
      run(editorScene(), { autoplay: showing, startFrame, checkDelayMs: kCheckDelayMs });
    },
  },
});

const sceneLabel = (name) => (name === kEditedName ? 'your scene' : name.replace(/\.scene$/, ''));

// The scene into the editor (its carriage returns marked) and onto the show. An edited
// text it replaces stays one Ctrl+Z away in the editor and in its draft, and a message
// says so, with a button that brings it back.
function loadScene(text, name, options = {}) {
  const replaced = edited ? sceneName : null;
  if (replaced) {
    clearTimeout(draftTimer);
    saveDraft(replaced, editorScene());
  }
  sceneName = name;
  const shown = toEditor(text);
  ({ lineEnd, mark: returnMark } = shown);
  editor.setText(shown.text, { undoable: edited });
  edited = false;
  studio.refresh();
  const host = run(text, options);
  if (replaced) {
    showMessage(`Your edit of ${sceneLabel(replaced)} was replaced: Ctrl+Z in the editor brings it back, and it is kept in this browser.`,
      'info', { label: 'Bring my edit back', run: () => restoreDraft(replaced) });
  } else {
    offerDraft(name, text);
  }
  return host;
}

// A draft kept for name that differs from text is offered with a button.
function offerDraft(name, text) {
  const draft = draftOf(name);
  if (!draft || draft.text === text) return;
  const when = new Date(draft.savedMs).toLocaleString();
  showMessage(`Your edit of ${sceneLabel(name)} from ${when} is kept in this browser.`, 'info',
    { label: 'Open my edit', run: () => restoreDraft(name) });
}

function restoreDraft(name) {
  const draft = draftOf(name);
  if (!draft) return;
  loadScene(draft.text, name);
  edited = true;  // the draft is an edit: replacing it keeps it too
  if (name !== kEditedName) $('scenes').value = '';
}

// A file of the site; the single-file page carries its scenes and their list inside.
async function siteText(file) {
  const inline = globalThis.smokedotsInline?.files?.[file];
  if (inline !== undefined) return inline;
  const response = await fetch(file);
  if (!response.ok) throw new Error(`${file}: ${response.status} ${response.statusText}`);
  return response.text();
}

function fetchScene(name) {
  return siteText(`scenes/${encodeURIComponent(name)}`);
}

async function chooseBundled(name) {
  try {
    loadScene(await fetchScene(name), name);
    $('scenes').value = name;
    // The address no longer holds the scene on show.
    if (window.location.hash) history.replaceState(null, '', window.location.pathname + window.location.search);
  } catch (error) {
    showMessage(`The scene ${name} cannot be loaded: ${error.message}`);
  }
}

// A scene from the link's fragment: true when one was opened; a broken link leaves the
// page as it was and says why (after the default scene has started, at the page's start).
// "&autoplay" starts it without a key, "&frame=N" at its frame N.
async function openFragment({ fallback = null } = {}) {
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
  const parts = fragmentParts(window.location.hash);
  $('scenes').value = '';
  // A link at a frame shows that frame, held there unless it asks to play.
  if (parts.frame) player.setPaused(!parts.autoplay);
  loadScene(text, kEditedName, { autoplay: parts.autoplay, startFrame: parts.frame ? parts.frame - 1 : 0 });
  return true;
}

function download(blob, fileName) {
  const link = $('download');
  const url = URL.createObjectURL(blob);
  link.href = url;
  link.download = fileName;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

async function share() {
  const text = editorScene();
  const link = linkFor(await encodeScene(text));
  if (link.length > kMaxLinkLength) {
    download(new Blob([text], { type: 'text/plain' }), sceneName.endsWith('.scene') ? sceneName : `${sceneName}.scene`);
    showMessage(`The scene is too long for a link (${link.length} characters); it was saved as a file instead.`, 'info');
    return link;
  }
  history.replaceState(null, '', link);
  let copied = false;
  try {
    await navigator.clipboard.writeText(link);
    copied = true;
  } catch {}
  showMessage(copied ? 'The link to this scene is in the address bar and on the clipboard.' : 'The link to this scene is in the address bar.', 'info');
  return link;
}

// The browser takes the focus from an element outside the full screen; it is given back
// when the screen is small again. In the full screen the show has the keys.
let focusBeforeFullscreen = null;
function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
    return;
  }
  focusBeforeFullscreen = document.activeElement;
  $('stage').requestFullscreen().catch((error) => showMessage(`No fullscreen here: ${error.message}`));
}
document.addEventListener('fullscreenchange', () => {
  if (document.fullscreenElement || !focusBeforeFullscreen) return;
  const back = focusBeforeFullscreen;
  focusBeforeFullscreen = null;
  if (document.activeElement === document.body && back.isConnected) back.focus({ preventScroll: true });
});

// The show's key press: it starts the show at the prompt and ends it while it plays.
function showKey() {
  if (activeRun && !activeRun.ended) activeRun.addKey();
}

function restart() {
  const host = activeRun;
  if (host) run(host.text, { name: host.name, autoplay: true });
}

// Seeking runs the scene again from its start, the frames before frame unseen and unpaced.
function seek(frame) {
  const host = activeRun;
  if (host) run(host.text, { name: host.name, startFrame: Math.max(0, frame - 1) });
}
player.onRestart = restart;
player.onStart = () => {
  if (showState() !== 'waiting') return false;
  showKey();
  return true;
};
player.onSeek = seek;

// F11 switches the screen's fullscreen wherever the focus is, as the browser's would.
document.addEventListener('keydown', (event) => {
  if (event.key !== 'F11' || event.ctrlKey || event.altKey || event.metaKey) return;
  event.preventDefault();
  toggleFullscreen();
});

// The text screen scrolls its kept rows with the arrow and page keys; its other keys are
// the show's, as are the keys of the show's section. The player's controls keep theirs.
const kScrollKeys = new Set(['ArrowUp', 'ArrowDown', 'PageUp', 'PageDown']);
$('show').addEventListener('keydown', (event) => {
  const onTextScreen = event.target === $('text-screen');
  if (event.target !== $('show') && !onTextScreen) return;
  showKeyDown(event, onTextScreen);
});
document.body.addEventListener('keydown', (event) => {
  if (event.target === document.body && document.fullscreenElement === $('stage')) showKeyDown(event, false);
});

function showKeyDown(event, onTextScreen) {
  if (onTextScreen && kScrollKeys.has(event.key)) return;
  const state = showState();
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
      restart();
      break;
    case 'fullscreen':
      toggleFullscreen();
      break;
    case 'key':
      showKey();
      break;
  }
}

$('source').addEventListener('keydown', (event) => {
  // Ctrl+Enter runs the scene and leaves the keys in the editor.
  if (event.ctrlKey && event.key === 'Enter') {
    event.preventDefault();
    run();
  }
});

// A click or a tap on the screen is a key press too, unless it is the first of a double
// one (which switches fullscreen): it counts once the double click's time has passed. On
// the screen, a double click is a second click within that time, by the page's own clock:
// the browser's own interval is longer, and a second tap between the two would otherwise
// be neither a key nor, as the first had already counted, a whole double click.
let pendingClick = null;
for (const id of ['stage', 'text-screen']) {
  $(id).addEventListener('click', (event) => {
    const secondOfDouble = id === 'stage' ? pendingClick !== null : event.detail >= 2;
    clearTimeout(pendingClick);
    pendingClick = null;
    if (secondOfDouble) {
      if (id === 'stage') toggleFullscreen();
      return;
    }
    const host = activeRun;
    pendingClick = setTimeout(() => {
      pendingClick = null;
      if (host && !host.ended && host === activeRun) host.addKey();
    }, id === 'stage' ? kDoubleClickMs : 0);
  });
}

// Run, clicked: the show starts again and takes the keys.
$('run').addEventListener('click', () => {
  run();
  $('show').focus({ preventScroll: true });
});
$('source').addEventListener('input', () => {
  if (editor.replacing) return;
  edited = true;
  clearTimeout(draftTimer);
  draftTimer = setTimeout(() => saveDraft(sceneName, editorScene()), kDraftDelayMs);
  $('scenes').value = '';  // the menu's scene is no longer what the editor holds
  runFindings = [];
  checkEditorText({ delayMs: kCheckDelayMs });
});
$('share').addEventListener('click', () => {
  share().catch((error) => showMessage(`No link: ${error.message}`));
});
$('png').addEventListener('click', async () => {
  download(await screen.toPngBlob(), 'smokedots.png');
});
$('fullscreen').addEventListener('click', () => toggleFullscreen());

// Record: a clip from the frame on the screen on, downloaded as NAME.webm when it stops.
let recording = null;
function toggleRecording(seconds = Number($('record-length').value)) {
  if (recording) {
    recording.stop();
    return;
  }
  const name = sceneName.replace(/\.scene$/, '') || 'smokedots';
  recording = new Recording($('screen'), {
    seconds,
    ready: () => activeRun?.release(),
    done: (blob) => {
      recording = null;
      screen.onFrame = null;
      $('record').textContent = 'Record';
      download(blob, `${name}.webm`);
    },
  });
  screen.onFrame = () => recording?.addFrame();
  $('record').textContent = 'Stop recording';
}
if (recordingSupported()) $('record').addEventListener('click', () => toggleRecording());
else $('recording').hidden = true;
// Open file: a .scene file from the machine, run as it is; Save file: the editor's scene.
$('open-file').addEventListener('click', () => $('file').click());
$('file').addEventListener('change', async (event) => {
  const file = event.target.files[0];
  event.target.value = '';
  if (!file) return;
  if (file.size > 4 * 1024 * 1024) {
    showMessage(`${file.name} is too large to be a scene (${file.size} bytes).`);
    return;
  }
  $('scenes').value = '';
  loadScene(await file.text(), file.name);
});
$('save-file').addEventListener('click', () => {
  download(new Blob([editorScene()], { type: 'text/plain' }), sceneName.endsWith('.scene') ? sceneName : `${sceneName}.scene`);
});

// The scene menu loads a scene when one is picked from its list, or with Enter; the arrow
// keys only move through it (loading at each step would replace the editor's text).
let menuKeyMs = -Infinity;
$('scenes').addEventListener('keydown', (event) => {
  if (event.key === 'Enter') {
    event.preventDefault();
    if (event.target.value) chooseBundled(event.target.value);
  } else {
    menuKeyMs = performance.now();
  }
});
$('scenes').addEventListener('change', (event) => {
  if (performance.now() - menuKeyMs < 500) return;
  if (event.target.value) chooseBundled(event.target.value);
});
window.addEventListener('hashchange', () => {
  applyEmbedMode();
  openFragment();
});

const gallery = new Gallery({ details: $('gallery'), list: $('gallery-list'), fetchScene, choose: chooseBundled });

// Embed mode ("#embed&scene=..."): only the screen and a small play button, for a frame in
// another page.
function applyEmbedMode() {
  const embed = fragmentParts(window.location.hash).embed;
  document.body.classList.toggle('embed', embed);
  $('play').title = embed ? 'Start, pause and play the show' : '';
}

async function start() {
  applyEmbedMode();
  // A copy of the site for the next visit without a network (not in the single-file page).
  if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol) && !globalThis.smokedotsInline) {
    navigator.serviceWorker.register('sw.js').catch((error) => console.warn('smokedots: no offline copy:', error));
  }
  preloadModule().catch((error) => showMessage(`The show's module cannot be loaded: ${error.message}`));
  let names = [];
  try {
    names = JSON.parse(await siteText('scenes/index.json'));
  } catch (error) {
    showMessage(`The list of scenes cannot be loaded: ${error.message}`);
  }
  gallery.show(names);
  const menu = $('scenes');
  menu.append(new Option('(edited)', ''), ...names.map((name) => new Option(name.replace(/\.scene$/, ''), name)));
  const bundled = () => chooseBundled(names.includes(kDefaultScene) ? kDefaultScene : names[0]);
  if (!(await openFragment({ fallback: bundled }))) {
    await bundled();
    // A scene of one's own kept from an earlier visit is offered first.
    if (draftOf(kEditedName) && !draftOf(kDefaultScene)) offerDraft(kEditedName, '');
  }
}

function concatenated(chunks) {
  const bytes = new Uint8Array(chunks.reduce((total, chunk) => total + chunk.length, 0));
  let offset = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, offset);
    offset += chunk.length;
  }
  return bytes;
}

function tailOf(chunks, length) {
  const tail = [];
  for (let i = chunks.length - 1, left = length; i >= 0 && left > 0; i -= 1) {
    tail.unshift(chunks[i].subarray(Math.max(0, chunks[i].length - left)));
    left -= chunks[i].length;
  }
  return concatenated(tail);
}

function latin1(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.slice(i, i + 0x8000));
  return text;
}

// What the page's own browser tests read and drive, and what the scene studio builds on;
// the page keeps it.
window.smokedotsPage = {
  // Runs text (the scene's bytes as a string) as if it had been typed into the editor.
  run: (text, options) => {
    sceneName = kEditedName;
    $('scenes').value = '';
    if (!sceneTooLarge(text)) {
      edited = false;
      const shown = toEditor(text);
      ({ lineEnd, mark: returnMark } = shown);
      editor.setText(shown.text);
      studio.refresh();
    }
    const host = run(text, options);
    return host ? host.id : null;
  },
  state() {
    const host = activeRun;
    return host && {
      id: host.id,
      ended: host.ended,
      status: host.status,
      graphics: host.graphics,
      show: showState(host),
      frame: player.frame,
      paused: player.paused,
      stdoutLength: host.stdoutLength,
      stdoutTail: latin1(tailOf(host.stdout, 64)),
      errors: host.errors.slice(),
      framesPresented: screen.framesPresented,
      firstPresentMs: host.firstPresentMs,
      lastPresentMs: host.lastPresentMs,
    };
  },
  // The player: paused state (player.paused, player.setPaused), player.step(), the frame on
  // the screen (player.frame, from 1) and its 'change' events; seek(N) shows frame N.
  player,
  seek,
  restart,
  // Everything the run wrote to standard output, one character a byte.
  stdout: () => latin1(concatenated(activeRun ? activeRun.stdout : [])),
  screenText: () => textScreen.text(),
  // The palette indices of the frame the screen shows, in base64.
  frameIndices: () => btoa(latin1(screen.indices)),
  // The PNG download of the frame, in base64.
  framePng: async () => btoa(latin1(new Uint8Array(await (await screen.toPngBlob()).arrayBuffer()))),
  message: () => ($('message').hidden ? '' : $('message').textContent),
  editorText: () => editor.text,
  // The scene as Run, Share and Save take it from the editor.
  editorScene,
  diagnostics: () => editor.diagnostics.slice(),
  share,
  // Starts a recording of seconds (0: until called again), or stops the one going.
  record: (seconds) => toggleRecording(seconds),
  smokeStepTarget,
  // Opens the gallery; resolves when its thumbnails are drawn.
  galleryThumbnails: () => {
    $('gallery').open = true;
    return gallery.renderThumbnails();
  },
  ready: start(),
};
