// One run of the show, in a worker of the page (show_service.js): a fresh instance of
// the WebAssembly module (compiled once per worker) with the scene written into its
// in-memory file system and the program started on it,
// exactly as the command line would. The host object receives everything the run shows;
// retiring it ends the run within a frame (the run then finds a key waiting and its output
// goes nowhere), so Run can start another at any time.
let compiled = null;

// The single-file page carries the module in base64 (see tools/web-bundle.mjs).
function inlineModuleBytes() {
  const binary = atob(globalThis.smokedotsInline.wasm);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

function compiledModule() {
  if (!compiled && globalThis.smokedotsInline) compiled = WebAssembly.compile(inlineModuleBytes());
  if (!compiled) {
    compiled = WebAssembly.compileStreaming(fetch('smokedots.wasm')).catch(async () => {
      const response = await fetch('smokedots.wasm');
      if (!response.ok) throw new Error(`smokedots.wasm: ${response.status} ${response.statusText}`);
      return WebAssembly.compile(await response.arrayBuffer());
    });
  }
  return compiled;
}

export function preloadModule() {
  return compiledModule();
}

// sceneBytes: the script as bytes; name: its file name (errors name it); options: fps,
// frames and startFrame as the command line's --fps, --frames (-1: until a key) and
// --start-frame.
export async function startRun({ sceneBytes, name, fps = 70, frames = -1, startFrame = 0, host }) {
  const module = await compiledModule();
  const argumentsList = [`--fps=${fps}`];
  if (frames >= 0) argumentsList.push(`--frames=${frames}`);
  if (startFrame > 0) argumentsList.push(`--start-frame=${startFrame}`);
  argumentsList.push('--', name);
  const settings = {
    smokedotsHost: host,
    arguments: argumentsList,
    print: () => {},
    printErr: (text) => console.debug('smokedots:', text),
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(module, imports).then(
        (instance) => receive(instance, module),
        (error) => host.failed(String(error)),
      );
      return {};
    },
    preRun: [() => settings.FS.writeFile(name, sceneBytes)],
    onAbort: (what) => {
      // An abort after the run has ended is the instance stopping; anything else failed.
      if (!host.ended) host.failed(String(what));
    },
  };
  return createSmokedots(settings);
}

// An instance that runs nothing by itself, for a call into the module; files are written
// into its file system first.
export async function idleInstance(files = {}) {
  const module = await compiledModule();
  const settings = {
    noInitialRun: true,
    print: () => {},
    printErr: () => {},
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
      return {};
    },
    preRun: [() => {
      for (const [name, bytes] of Object.entries(files)) settings.FS.writeFile(name, bytes);
    }],
  };
  return createSmokedots(settings);
}

// The scene checker's findings for the script: { warnings: [{ line, column, message,
// sourceLine }], stopStatus, stopLine, stopMessage }. It reads the script with the show's
// own reader on an instance of its own, as a rehearsal: nothing is shown.
export async function checkScene({ sceneBytes, name }) {
  const instance = await idleInstance({ [name]: sceneBytes });
  return JSON.parse(instance.ccall('smokedots_check_scene', 'string', ['string'], [name]));
}

// The instruction set the smoke step runs on here: "WASM" (SIMD) or "EMU128" (plain loop).
export async function smokeStepTarget() {
  const instance = await idleInstance();
  return instance.ccall('smokedots_smoke_step_target', 'string', [], []);
}

// One frame of a scene, rendered by the module unseen: the show run unpaced with the
// frames before it skipped (--start-frame), started without a key, its console output
// dropped. Resolves to the frame's RGBA bytes (320 x 200), or null when the scene shows
// no such frame.
export async function renderFrame({ sceneBytes, name, frame }) {
  let rgba = null;
  let finish;
  const finished = new Promise((resolve) => { finish = resolve; });
  const host = {
    retired: false,
    write() {}, cursor() {}, clear() {}, error() {}, seekProgress() {}, graphicsMode() {}, show() {},
    keyWaiting: () => false,
    takeKey: () => true,
    whenKey: (wakeUp) => wakeUp(),
    frameHeld: () => false,
    whenReleased: (wakeUp) => wakeUp(),
    present(indices, colours) {
      rgba = new Uint8ClampedArray(colours);
    },
    runEnds: () => finish(),
    failed: () => finish(),
  };
  await startRun({ sceneBytes, name, fps: 0, frames: frame, startFrame: frame - 1, host });
  await finished;
  return rgba;
}
