// The show's side of the page, in a worker: the module's runs, the screen (an
// OffscreenCanvas handed over by the page), the recording, and the calls into the module
// (the scene checker, the studio's drawings and reach, the gallery's frames). The page's
// thread only handles the person; it sends what the person does (keys, play and pause,
// steps, a new run) and receives what the run shows (console text, frames presented, its
// end). The page starts two of these workers: one for the show, one for the calls, so
// that a check or a thumbnail never holds up a frame.
//
// Page to worker: { type: 'canvas', canvas, timeOrigin }, { type: 'run', id, sceneBytes,
// name, fps, frames, startFrame, autostart, paused }, { type: 'key', id }, { type: 'paused', paused },
// { type: 'release', id, step }, { type: 'retire', id }, { type: 'record', seconds, name },
// { type: 'call', callId, name, args }. Worker to page: the run's events, each with the
// run's id ('write', 'cursor', 'clear', 'error', 'read', 'waiting', 'keyTaken',
// 'graphics', 'present', 'seekProgress', 'ends', 'failed'), { type: 'recorded', blob,
// name } and { type: 'result', callId, value } or { type: 'result', callId, error }.
import { checkScene, idleInstance, preloadModule, renderFrame, smokeStepTarget, startRun } from './run.js';
import { Recording } from './recorder.js';
import { Screen, pngOf } from './screen.js';

// Times go to the page on its own clock: a worker's performance.now() counts from the
// worker's start.
const pageTime = (timeOrigin) => performance.timeOrigin + performance.now() - timeOrigin;
// While the show plays, the frames presented are told to the page once a second, when its
// counter shows them (each message costs the page's thread a task); the first frame of a
// run and every frame while paused at once, as is every frame before any other news of the
// run.
const kPresentEveryMs = 1000;

export function serveShow(port) {
  let screen = null;
  let active = null;      // the host of the run on the screen
  let paused = false;     // the page's player holds the show after each frame
  let recording = null;
  let pageOrigin = performance.timeOrigin;
  const post = (message, transfer = []) => port.postMessage(message, transfer);

  function makeHost({ id, autostart }) {
    const keyWaiters = [];
    const releaseWaiters = [];
    // A waiting run resumes after the worker's own work is done, never inside it.
    const wake = (waiters) => {
      for (const waiter of waiters.splice(0)) setTimeout(waiter, 0);
    };
    let presented = null;  // { frames, frame, atMs } not yet told to the page
    let toldMs = -Infinity;
    const tellPresented = () => {
      if (!presented) return;
      post({ id, type: 'present', ...presented });
      toldMs = presented.atMs;
      presented = null;
    };
    const send = (message, transfer) => {
      tellPresented();
      post({ id, ...message }, transfer);
    };
    const host = {
      id,
      retired: false,
      ended: false,
      keys: 0,
      stepCredits: 0,
      autostart,
      waitingForKey: false,
      readingDone: false,
      write(bytes) {
        const copy = bytes.slice();
        send({ type: 'write', bytes: copy }, [copy.buffer]);
      },
      cursor: (column, row) => send({ type: 'cursor', column, row }),
      clear: () => send({ type: 'clear' }),
      error: (line) => send({ type: 'error', line }),
      keyWaiting: () => host.keys > 0,
      // The script has been read without a stop once the start key is awaited.
      takeKey() {
        if (!host.readingDone) {
          host.readingDone = true;
          send({ type: 'read' });
        }
        if (host.autostart) {
          host.autostart = false;
          return true;
        }
        if (host.keys === 0) {
          if (!host.waitingForKey) {
            host.waitingForKey = true;
            send({ type: 'waiting' });
          }
          return false;
        }
        host.keys -= 1;
        if (host.waitingForKey) send({ type: 'keyTaken' });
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
        if (!paused) return false;
        if (host.stepCredits > 0) {
          host.stepCredits -= 1;
          return false;
        }
        return true;
      },
      frameHeldNow() {
        if (host.retired || host.keys > 0) return false;
        return Boolean(recording?.behind()) || (paused && host.stepCredits === 0);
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
      seekProgress: (frame, startFrame) => send({ type: 'seekProgress', frame, startFrame }),
      graphicsMode(on) {
        if (on) screen?.clear();
        send({ type: 'graphics', on });
      },
      present(indices, rgba, frame) {
        screen?.present(indices, rgba);
        const atMs = pageTime(pageOrigin);
        presented = { frames: (presented?.frames ?? 0) + 1, frame, atMs };
        if (paused || atMs - toldMs >= kPresentEveryMs) tellPresented();
      },
      tellPresented,
      show: (indices, rgba) => screen?.show(indices, rgba),
      runEnds(status) {
        if (host.ended) return;
        host.ended = true;
        if (!host.retired) send({ type: 'ends', status });
      },
      failed(what) {
        if (host.ended) return;
        host.ended = true;
        if (!host.retired) send({ type: 'failed', what });
      },
    };
    return host;
  }

  function run({ id, sceneBytes, name, fps, frames, startFrame, autostart, paused: held }) {
    if (active) active.retire();
    paused = held;
    screen?.clear();
    const host = makeHost({ id, autostart });
    active = host;
    startRun({ sceneBytes, name, fps, frames, startFrame, host }).catch((error) => host.failed(String(error)));
  }

  function record({ seconds, name }) {
    if (recording) {
      recording.stop();
      return;
    }
    if (!screen) return;
    recording = new Recording(screen.canvas, {
      seconds,
      ready: () => active?.release(),
      done: (blob) => {
        recording = null;
        screen.onFrame = null;
        active?.tellPresented();  // the page learns of the clip's last frames with it
        post({ type: 'recorded', blob, name });
      },
    });
    screen.onFrame = () => recording?.addFrame();
  }

  // The studio's calls share one idle instance of their own.
  let studioInstance = null;
  const studio = () => (studioInstance ??= idleInstance());
  const kDrawingFile = 'studio-drawing';
  const kSceneFile = 'studio.scene';
  const kBlockTypes = ['string', 'number', 'number', 'number', 'number', 'number'];

  const calls = {
    check: ({ sceneBytes, name }) => checkScene({ sceneBytes, name }),
    smokeStepTarget: () => smokeStepTarget(),
    preload: async () => {
      await preloadModule();
      return true;
    },
    // A scene's frame as a PNG, or null when the scene shows no such frame.
    framePng: async ({ sceneBytes, name, frame }) => {
      const rgba = await renderFrame({ sceneBytes, name, frame });
      return rgba ? pngOf(rgba) : null;
    },
    indices: () => (screen ? screen.indices.slice() : new Uint8Array(64000)),
    png: () => screen.toPngBlob(),
    async pictureBlock({ bytes, object }) {
      const module = await studio();
      module.FS.writeFile(kDrawingFile, bytes);
      return JSON.parse(module.ccall('smokedots_picture_block', 'string', kBlockTypes,
        [kDrawingFile, 0, 0, 0, 0, object]));
    },
    async imageBlock({ width, height, grey, alpha, object, invert }) {
      const module = await studio();
      const bytes = new Uint8Array(2 * width * height);
      bytes.set(grey, 0);
      bytes.set(alpha, width * height);
      module.FS.writeFile(kDrawingFile, bytes);
      return JSON.parse(module.ccall('smokedots_picture_block', 'string', kBlockTypes,
        [kDrawingFile, 1, width, height, invert ? 1 : 0, object]));
    },
    async screenReach({ sceneBytes }) {
      const module = await studio();
      module.FS.writeFile(kSceneFile, sceneBytes);
      return JSON.parse(module.ccall('smokedots_screen_reach', 'string', ['string'], [kSceneFile]));
    },
    // studio: the painter's cells whose dots leave the screen (studio_export.cpp).
    async cellReach({ sceneBytes }) {
      const module = await studio();
      module.FS.writeFile(kSceneFile, sceneBytes);
      return module.ccall('smokedots_cell_reach', 'string', ['string'], [kSceneFile]);
    },
  };

  async function call({ callId, name, args }) {
    try {
      post({ type: 'result', callId, value: await calls[name](args ?? {}) });
    } catch (error) {
      post({ type: 'result', callId, error: String(error?.message ?? error) });
    }
  }

  const handlers = {
    canvas: ({ canvas, timeOrigin }) => {
      screen = new Screen(canvas);
      pageOrigin = timeOrigin;
    },
    run,
    key: ({ id }) => { if (active?.id === id) active.addKey(); },
    paused: ({ paused: held }) => {
      paused = held;
      active?.tellPresented();
      if (!held) active?.release();
    },
    release: ({ id, step }) => { if (active?.id === id) active.release({ step }); },
    retire: ({ id }) => { if (active?.id === id) active.retire(); },
    record,
    call,
  };
  port.addEventListener('message', (event) => handlers[event.data.type]?.(event.data));
  port.start?.();
}
