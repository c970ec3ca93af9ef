// The page: the show's screen (drawn by the show's worker), its player and text screen,
// the scene editor and its studio, the bundled scenes, Run, Share, the picture download
// and fullscreen, put together. Nothing moves the focus but the user and the Run button,
// which takes it to the show.
import { ConsoleLog } from './console_log.js';
import { draftOf, ownDrafts } from './drafts.js';
import { MyScenes } from './my_scenes.js';
import { Editor } from './editor.js';
import { Findings } from './findings.js';
import { Gallery, kThumbnailFrame } from './gallery.js';
import { download, embed, saveScene, sceneFileText, share } from './page_files.js';
import { testHooks } from './page_hooks.js';
import { hideMessage, showMessage } from './page_message.js';
import { Player } from './player.js';
import { recordingSupported } from './recorder.js';
import { Scenes, fetchScene, kDefaultScene, kEditedName, sceneLabel, siteText } from './scenes.js';
import { fragmentParts, sceneTooLarge } from './share.js';
import { ShowWorkers } from './show_client.js';
import { bindShowInput, fullscreenSwitch } from './show_input.js';
import { ShowView, kFramesWithoutAsking, kUnseenFramesPerSecond } from './show_view.js';
import { TextScreen } from './text_screen.js';
// studio: the scene studio beside the editor (web/studio/).
import { mountStudio } from './studio/studio.js';
import { useWorkers } from './studio/module_calls.js';

const $ = (id) => document.getElementById(id);
const kCheckDelayMs = 400;
const kDraftDelayMs = 300;

// The show's workers; a browser without them can still edit and share scenes.
let workers;
let noShow = null;  // why the show cannot run in this browser
try {
  workers = new ShowWorkers($('screen'));
} catch (error) {
  noShow = error;
  workers = { call: () => Promise.reject(error), post: () => {} };
}
useWorkers(workers);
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
let studio = null;
const scenes = new Scenes({ editor, menu: $('scenes'), run: (text, options) => run(text, options), refresh: () => studio?.refresh() });
const findings = new Findings({ editor, workers, scene: () => ({ scene: scenes.editorScene(), name: scenes.name }) });

const show = new ShowView({
  workers,
  player,
  textScreen: new TextScreen($('text-screen')),
  consoleLog: new ConsoleLog($('console-log')),
  elements: { show: $('show'), screen: $('screen'), caption: $('stage-caption'), record: $('record') },
  sceneName: () => scenes.name,
  runAgain: (text, options) => run(text, options),
  askFirst: askForFarFrame,
  onRead: (shown) => { scenes.lastGood = { text: shown.text, name: shown.name }; },
  onStopped: reportFailure,
  onFailed: (what) => showMessage(`The show could not run: ${what}`),
  onRecorded: (blob, name) => download(blob, `${name}.webm`),
  onState: (state) => showPoster(state),
});
workers.onFailure = (what) => showMessage(`The show's module cannot be loaded: ${what}`);

// A frame far into the show is computed only when asked for with the message's button.
function askForFarFrame(frame, go) {
  const minutes = Math.max(1, Math.round((frame - 1) / kUnseenFramesPerSecond / 60));
  showMessage(`Frame ${frame} lies far into the show: the ${frame - 1} frames before it are computed first, `
    + `which takes about ${minutes} minute${minutes === 1 ? '' : 's'}.`, 'info', { label: `Go to frame ${frame}`, run: go });
}

function reportFailure(stopped) {
  const first = findings.runStopped(stopped.errors)[0];
  const where = first && first.line ? ` at line ${first.line}: ${first.message}` : first ? `: ${first.message}` : '';
  const lastGood = scenes.lastGood;
  const action = lastGood && lastGood.text !== scenes.editorScene()
    ? { label: 'Back to the last good scene', run: () => scenes.load(lastGood.text, lastGood.name) }
    : null;
  showMessage(`The scene stopped with status ${stopped.status}${where}.`, 'error', action);
}

// Starts the show on the scene text (its bytes as they are); the run before it, if any,
// ends at once. options: fps and frames as --fps and --frames, startFrame as
// --start-frame, autoplay: start without waiting for a key, seek: the run was asked for a
// frame (it starts without a key, at its first frame too), checkDelayMs: when the scene
// checker looks at the editor (the studio lets the first frames come first).
function run(text = scenes.editorScene(), { fps = 70, frames = -1, startFrame = 0, autoplay = false, seek = false,
  name = scenes.name, checkDelayMs = 0, quiet = false } = {}) {
  const tooLarge = sceneTooLarge(text);
  if (tooLarge) {
    showMessage(`The scene is too large to run (${tooLarge}).`);
    return null;
  }
  const sceneBytes = new TextEncoder().encode(text);
  hideMessage();
  findings.runStarts();
  findings.check({ delayMs: checkDelayMs });
  const started = show.start({ sceneBytes, text, name, fps, frames, startFrame,
    autostart: autoplay || seek || startFrame > 0, quiet });
  document.title = `smokedots - ${name}`;  // as the window is titled
  return started;
}

// studio: a change made with the studio's controls runs the show again. A show under way
// goes on from the frame on the screen, shown again as the change makes it (from the first
// frame when the scene's structure changed), paused or playing as the player was;
// otherwise the new run waits for its start key as usual. A run the studio started for a
// show under way is one too before its first frame (changes come faster than frames), and
// goes on from the same frame. The console log is not read again (quiet).
let studioRun = null;
studio = mountStudio({
  container: $('studio'),
  source: $('source'),
  stage: $('stage'),
  settled: () => editor.settled(),
  live: {
    rerun({ fromStart }) {
      const before = show.active;
      const starting = before === studioRun && before && !before.graphics;
      const showing = Boolean(before && (before.graphics || starting) && !before.ended && !before.retired);
      const frameReached = starting ? before.studioStartFrame : Math.max(0, player.frame - 1);
      const startFrame = showing && !fromStart ? frameReached : 0;
      // The check waits as it does while typing, so that it does not delay the first frame.
      const started = run(scenes.editorScene(), { autoplay: showing, startFrame, checkDelayMs: kCheckDelayMs, quiet: true });
      studioRun = showing ? started : null;
      if (started) started.studioStartFrame = startFrame;
    },
    // "New scene": a scene of one's own, kept under a key of its own.
    newScene: (text) => scenes.openNew(text),
  },
});
editor.fixFor = (finding) => studio.fixFor(finding);

// A link at a frame shows that frame, held there unless it asks to play; a frame far into
// the show waits to be asked for, the scene at its start meanwhile.
function linkOptions(parts) {
  if (!parts.frame) return { autoplay: parts.autoplay };
  const hold = () => player.setPaused(!parts.autoplay);
  if (parts.frame > kFramesWithoutAsking) {
    setTimeout(() => askForFarFrame(parts.frame, () => {
      hold();
      show.seek(parts.frame, { asked: true });
    }), 0);
    return {};
  }
  hold();
  return { autoplay: parts.autoplay, startFrame: parts.frame - 1, seek: true };
}

// A hidden tab pauses a playing show (a browser slows a hidden page's timers, and nobody
// sees the frames) and plays it again when the tab is seen.
let pausedByHiding = false;
document.addEventListener('visibilitychange', () => {
  if (document.hidden) {
    if (show.state() !== 'playing') return;
    pausedByHiding = true;
    player.setPaused(true);
  } else if (pausedByHiding) {
    pausedByHiding = false;
    if (player.paused && show.state() === 'paused') player.setPaused(false);
  }
});

const toggleFullscreen = fullscreenSwitch($('stage'));
bindShowInput({ show, player, toggleFullscreen,
  elements: { show: $('show'), stage: $('stage'), textScreen: $('text-screen') } });

$('source').addEventListener('keydown', (event) => {
  // Ctrl+Enter runs the scene and leaves the keys in the editor.
  if (event.ctrlKey && event.key === 'Enter') {
    event.preventDefault();
    run();
  }
});
// Run, clicked: the show starts again and takes the keys.
$('run').addEventListener('click', () => {
  run();
  $('show').focus({ preventScroll: true });
});
$('source').addEventListener('input', () => {
  if (editor.replacing) return;
  scenes.typed(kDraftDelayMs);
  findings.typed();
  findings.check({ delayMs: kCheckDelayMs });
});
const shareScene = () => share(scenes.editorScene(), scenes.name);
$('share').addEventListener('click', () => {
  shareScene().catch((error) => showMessage(`No link: ${error.message}`));
});
$('embed').addEventListener('click', () => {
  embed(scenes.editorScene(), sceneLabel(scenes.name)).catch((error) => showMessage(`No snippet: ${error.message}`));
});
$('png').addEventListener('click', async () => {
  download(await show.png(), 'smokedots.png');
});
$('fullscreen').addEventListener('click', () => toggleFullscreen());

// Record: a clip from the frame on the screen on, downloaded as NAME.webm when it stops.
const toggleRecording = (seconds = Number($('record-length').value)) =>
  show.toggleRecording(seconds, scenes.name.replace(/\.scene$/, '') || 'smokedots');
if (recordingSupported()) $('record').addEventListener('click', () => toggleRecording());
else $('recording').hidden = true;
// Open file: a .scene file from the machine, run as it is; Save file: the editor's scene.
$('open-file').addEventListener('click', () => $('file').click());
$('file').addEventListener('change', async (event) => {
  const file = event.target.files[0];
  event.target.value = '';
  if (!file) return;
  const text = await sceneFileText(file);
  if (text === null) return;
  $('scenes').value = '';
  scenes.load(text, file.name);
});
$('save-file').addEventListener('click', () => saveScene(scenes.editorScene(), scenes.name));
// A .scene file (or any text file) dropped onto the page opens as Open file does; the
// studio's grid takes an image dropped onto it itself.
const droppedFile = (event) => event.dataTransfer?.types.includes('Files');
document.addEventListener('dragover', (event) => {
  if (!droppedFile(event)) return;
  event.preventDefault();
  event.dataTransfer.dropEffect = 'copy';
});
document.addEventListener('drop', async (event) => {
  if (!droppedFile(event)) return;
  event.preventDefault();
  const file = event.dataTransfer.files[0];
  if (!file) return;
  if (!/\.scene$|\.txt$/i.test(file.name) && file.type && !file.type.startsWith('text/')) {
    showMessage(`${file.name} is not a scene: drop a .scene file to open it.`);
    return;
  }
  const text = await sceneFileText(file);
  if (text === null) return;
  $('scenes').value = '';
  scenes.load(text, file.name);
});

// The first visit's hint, until it is put away (index.html leaves it out after that).
const kHintSeen = 'smokedots.firstRunSeen';
$('first-run-done').addEventListener('click', () => {
  $('first-run').hidden = true;
  try {
    localStorage.setItem(kHintSeen, '1');
  } catch {}
});

// The scene menu loads a scene when one is picked from its list, or with Enter; the arrow
// keys only move through it (loading at each step would replace the editor's text).
let menuKeyMs = -Infinity;
$('scenes').addEventListener('keydown', (event) => {
  if (event.key === 'Enter') {
    event.preventDefault();
    if (event.target.value) scenes.chooseBundled(event.target.value);
  } else {
    menuKeyMs = performance.now();
  }
});
$('scenes').addEventListener('change', (event) => {
  if (performance.now() - menuKeyMs < 500) return;
  if (event.target.value) scenes.chooseBundled(event.target.value);
});
window.addEventListener('hashchange', () => {
  applyEmbedMode();
  scenes.openFragment({ linkOptions });
});

// My scenes: the drafts of one's own scenes, to open, rename and delete.
new MyScenes({ details: $('my-scenes'), list: $('my-scenes-list'), open: (key) => scenes.restoreDraft(key) });

const gallery = new Gallery({ details: $('gallery'), list: $('gallery-list'), fetchScene, workers,
  choose: (name) => scenes.chooseBundled(name) });

// Embed mode ("#embed&scene=..."): only the screen and a small play button, for a frame in
// another page. At rest, before its start, the screen shows the scene's poster: its
// gallery thumbnail, frame 300 (or its first frame, for a shorter show).
let embedded = false;
const poster = { text: null, source: null };
function applyEmbedMode() {
  embedded = fragmentParts(window.location.hash).embed;
  document.body.classList.toggle('embed', embedded);
  $('play').title = embedded ? 'Start, pause and play the show' : '';
}

async function posterOf(text, name) {
  const sceneBytes = new TextEncoder().encode(text);
  return (await gallery.frameImage(sceneBytes, name, kThumbnailFrame)) ?? gallery.frameImage(sceneBytes, name, 1);
}

function showPoster(state) {
  const image = $('poster');
  const run = show.active;
  const atRest = embedded && run && (state === 'waiting' || state === 'loading');
  if (atRest && poster.text !== run.text) {
    poster.text = run.text;
    poster.source = null;
    posterOf(run.text, run.name).then((source) => {
      if (poster.text !== run.text) return;
      poster.source = source;
      showPoster(show.state());
    }).catch((error) => console.warn('smokedots: no poster:', error));
  }
  image.hidden = !(atRest && poster.source);
  if (!image.hidden && image.src !== poster.source) image.src = poster.source;
}

async function start() {
  applyEmbedMode();
  // A copy of the site for the next visit without a network (not in the single-file page).
  if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol) && !globalThis.smokedotsInline) {
    navigator.serviceWorker.register('sw.js').catch((error) => console.warn('smokedots: no offline copy:', error));
  }
  if (!noShow) workers.call('preload').catch((error) => showMessage(`The show's module cannot be loaded: ${error.message}`));
  let names = [];
  try {
    names = JSON.parse(await siteText('scenes/index.json'));
  } catch (error) {
    showMessage(`The list of scenes cannot be loaded: ${error.message}`);
  }
  gallery.show(names);
  scenes.bundled = names;
  const menu = $('scenes');
  menu.append(new Option('(edited)', ''), ...names.map((name) => new Option(name.replace(/\.scene$/, ''), name)));
  const bundled = () => scenes.chooseBundled(names.includes(kDefaultScene) ? kDefaultScene : names[0]);
  if (!(await scenes.openFragment({ fallback: bundled, linkOptions }))) {
    await bundled();
    // A scene of one's own kept from an earlier visit is offered first.
    const mine = ownDrafts()[0];
    if (mine && !draftOf(kDefaultScene)) scenes.offerDraft(mine.key, '');
  }
  if (noShow) showMessage(`The show cannot run here: ${noShow.message}. The editor and Share still work.`);
}

window.smokedotsPage = testHooks({ show, player, scenes, editor, gallery, workers, studio, run, share: shareScene,
  record: toggleRecording, ready: start(), editedName: kEditedName });
