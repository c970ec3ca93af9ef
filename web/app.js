// The page: the show's screen and text screen, the scene editor, the bundled scenes,
// Run, Share, the picture download and fullscreen. Keys typed outside the editor and its
// controls, and clicks on the screen, are the show's key presses.
import { Editor } from './editor.js';
import { Screen } from './screen.js';
import { LinkError, decodeFragment, encodeScene, kMaxLinkLength, linkFor, sceneTooLarge } from './share.js';
import { TextScreen } from './text_screen.js';
import { checkScene, preloadModule, smokeStepTarget, startRun } from './run.js';
// studio: the scene studio beside the editor (web/studio/).
import { mountStudio } from './studio/studio.js';

const $ = (id) => document.getElementById(id);
const screen = new Screen($('screen'));
const textScreen = new TextScreen($('text-screen'));
const editor = new Editor({
  source: $('source'),
  gutter: $('gutter'),
  ruler: $('ruler'),
  rulerFields: $('ruler-fields'),
  rulerScale: $('ruler-scale'),
  rulerHelp: $('ruler-help'),
  diagnostics: $('diagnostics'),
});

const kDefaultScene = 'galaxy.scene';
const kEditedName = 'scene.scene';
const kDoubleClickMs = 300;
const kCheckDelayMs = 400;

let activeRun = null;  // the host of the run the page shows
let lastGood = null;   // { text, name } of the last scene that reached the show
let sceneName = kEditedName;
let nextRunId = 1;
let checkFindings = [];  // the checker's findings on checkedText
let checkedText = null;
let runFindings = [];    // the error line that stopped the run
let checkSequence = 0;
let checkTimer = null;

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

function makeHost(text, name) {
  const host = {
    id: nextRunId++,
    retired: false,
    ended: false,
    status: null,
    keys: 0,
    stdout: [],  // the bytes written, in chunks
    stdoutLength: 0,
    errors: [],
    graphics: false,
    write(bytes) {
      host.stdout.push(bytes);
      host.stdoutLength += bytes.length;
      textScreen.write(bytes);
    },
    cursor: (column, row) => textScreen.setCursor(column, row),
    clear: () => textScreen.clear(),
    error(line) {
      host.errors.push(line);
      textScreen.writeText(`smokedots: ${line}\n`);
    },
    keyWaiting: () => host.keys > 0,
    // The script has been read without a stop once the start key is awaited.
    takeKey() {
      if (!host.readingDone) {
        host.readingDone = true;
        lastGood = { text, name };
      }
      if (host.keys === 0) return false;
      host.keys -= 1;
      return true;
    },
    graphicsMode(on) {
      host.graphics = on;
      if (on) screen.clear();
    },
    present(indices, rgba) {
      const now = performance.now();
      if (host.firstPresentMs === undefined) host.firstPresentMs = now;
      host.lastPresentMs = now;
      screen.present(indices, rgba);
    },
    runEnds(status) {
      if (host.ended) return;
      host.ended = true;
      host.status = status;
      if (host.retired) return;
      if (status !== 0) reportFailure(host);
    },
    failed(what) {
      if (host.ended) return;
      host.ended = true;
      host.status = -1;
      if (!host.retired) showMessage(`The show could not run: ${what}`);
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
    if (sceneTooLarge(text)) return;
    try {
      const check = await checkScene({ sceneBytes: new TextEncoder().encode(text), name: sceneName });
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
  const action = lastGood && lastGood.text !== editor.text
    ? { label: 'Back to the last good scene', run: () => loadScene(lastGood.text, lastGood.name) }
    : null;
  showMessage(`The scene stopped with status ${host.status}${where}.`, 'error', action);
}

// Starts the show on text; the run before it, if any, ends at once. startFrame runs that
// many frames unseen first; keepFocus leaves the focus where it is (the studio's runs).
function run(text = editor.text, { fps = 70, frames = -1, startFrame = 0, keepFocus = false } = {}) {
  const tooLarge = sceneTooLarge(text);
  if (tooLarge) {
    showMessage(`The scene is too large to run (${tooLarge}).`);
    return null;
  }
  const sceneBytes = new TextEncoder().encode(text);
  if (activeRun) activeRun.retired = true;
  hideMessage();
  runFindings = [];
  if (text !== checkedText) checkFindings = [];
  showFindings();
  checkEditorText();
  textScreen.clear();
  screen.framesPresented = 0;
  const host = makeHost(text, sceneName);
  host.startFrame = startFrame;
  activeRun = host;
  document.title = `smokedots - ${sceneName}`;  // as the window is titled
  startRun({ sceneBytes, name: sceneName, fps, frames, startFrame, host }).catch((error) => host.failed(String(error)));
  if (!keepFocus) $('show').focus({ preventScroll: true });
  return host;
}

// studio: a change made with the studio's controls runs the show again. A show under way
// goes on at once from the frame it had reached (from the first frame when the scene's
// structure changed); otherwise the new run waits for its start key as usual.
const studio = mountStudio({
  container: $('studio'),
  source: $('source'),
  stage: $('stage'),
  live: {
    rerun(text, { fromStart }) {
      const before = activeRun;
      const showing = before && before.graphics && !before.ended && !before.retired;
      const reached = showing ? before.startFrame + screen.framesPresented : 0;
      const host = run(text, { keepFocus: true, startFrame: showing && !fromStart ? reached : 0 });
      if (host && showing) host.keys += 1;  // the start key, so that the show goes on
    },
  },
});

function loadScene(text, name) {
  sceneName = name;
  editor.setText(text);
  studio.refresh();
  return run(text);
}

async function fetchScene(name) {
  const response = await fetch(`scenes/${encodeURIComponent(name)}`);
  if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
  return response.text();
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
  $('scenes').value = '';
  loadScene(text, kEditedName);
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
  const text = editor.text;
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

function toggleFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  else $('stage').requestFullscreen().catch((error) => showMessage(`No fullscreen here: ${error.message}`));
}

// Keys: any key outside the editor and the page's controls is a key press for the show,
// except F11 (fullscreen), a modifier alone, a held key's repeats and browser shortcuts.
function isControl(target) {
  return target instanceof HTMLElement && target.matches('textarea, input, select, button, a');
}

document.addEventListener('keydown', (event) => {
  if (event.key === 'F11') {
    event.preventDefault();
    toggleFullscreen();
    return;
  }
  if (isControl(event.target)) {
    if (event.target === $('source') && event.ctrlKey && event.key === 'Enter') {
      event.preventDefault();
      run();
    }
    return;
  }
  if (['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock', 'NumLock', 'ScrollLock'].includes(event.key)) return;
  if (event.repeat || event.ctrlKey || event.metaKey || event.altKey) return;
  event.preventDefault();
  if (activeRun && !activeRun.ended) activeRun.keys += 1;
});

// A click on the screen is a key press too, unless it is the first of a double click
// (which switches fullscreen): it counts once the double click's time has passed.
let pendingClick = null;
for (const id of ['stage', 'text-screen']) {
  $(id).addEventListener('click', (event) => {
    clearTimeout(pendingClick);
    pendingClick = null;
    if (event.detail >= 2) {
      if (id === 'stage') toggleFullscreen();
      return;
    }
    const host = activeRun;
    pendingClick = setTimeout(() => {
      if (host && !host.ended && host === activeRun) host.keys += 1;
    }, id === 'stage' ? kDoubleClickMs : 0);
  });
}

$('run').addEventListener('click', () => run());
$('source').addEventListener('input', () => {
  $('scenes').value = '';  // the menu's scene is no longer what the editor holds
  runFindings = [];
  checkEditorText({ delayMs: kCheckDelayMs });
});
// After a button has done its work the keys go to the show again, not to the button.
const refocusShow = () => $('show').focus({ preventScroll: true });
$('share').addEventListener('click', () => {
  share().catch((error) => showMessage(`No link: ${error.message}`));
  refocusShow();
});
$('png').addEventListener('click', async () => {
  refocusShow();
  download(await screen.toPngBlob(), 'smokedots.png');
});
$('fullscreen').addEventListener('click', () => {
  toggleFullscreen();
  refocusShow();
});
$('scenes').addEventListener('change', (event) => {
  if (event.target.value) chooseBundled(event.target.value);
});
window.addEventListener('hashchange', () => openFragment());

async function start() {
  preloadModule().catch((error) => showMessage(`The show's module cannot be loaded: ${error.message}`));
  let names = [];
  try {
    const response = await fetch('scenes/index.json');
    names = await response.json();
  } catch (error) {
    showMessage(`The list of scenes cannot be loaded: ${error.message}`);
  }
  const menu = $('scenes');
  menu.append(new Option('(edited)', ''), ...names.map((name) => new Option(name.replace(/\.scene$/, ''), name)));
  const bundled = () => chooseBundled(names.includes(kDefaultScene) ? kDefaultScene : names[0]);
  if (!(await openFragment({ fallback: bundled }))) await bundled();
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

// What the page's own browser tests read and drive; the page keeps it.
window.smokedotsPage = {
  run: (text, options) => {
    sceneName = kEditedName;
    $('scenes').value = '';
    if (!sceneTooLarge(text)) {
      editor.setText(text);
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
      stdoutLength: host.stdoutLength,
      stdoutTail: latin1(tailOf(host.stdout, 64)),
      errors: host.errors.slice(),
      framesPresented: screen.framesPresented,
      firstPresentMs: host.firstPresentMs,
      lastPresentMs: host.lastPresentMs,
    };
  },
  // Everything the run wrote to standard output, one character a byte.
  stdout: () => latin1(concatenated(activeRun ? activeRun.stdout : [])),
  screenText: () => textScreen.text(),
  // The palette indices of the frame the screen shows, in base64.
  frameIndices: () => btoa(latin1(screen.indices)),
  // The PNG download of the frame, in base64.
  framePng: async () => btoa(latin1(new Uint8Array(await (await screen.toPngBlob()).arrayBuffer()))),
  message: () => ($('message').hidden ? '' : $('message').textContent),
  editorText: () => editor.text,
  // studio: the frame of the show the screen is at (the frames run unseen included).
  showFrame: () => (activeRun ? activeRun.startFrame + screen.framesPresented : 0),
  diagnostics: () => editor.diagnostics.slice(),
  share,
  smokeStepTarget,
  ready: start(),
};
