// The page's side of the show's workers (show_worker.js, show_service.js): one worker
// runs the show and draws into the screen's canvas, handed over to it as an
// OffscreenCanvas; another answers the calls into the module (the checker, the studio's
// drawings and reach, the gallery's frames), so that neither a check nor a thumbnail holds
// up a frame. The single-file page carries the workers' script inside it and starts them
// from it.
let inlineWorkerUrl = null;

function spawn() {
  const inline = globalThis.smokedotsInline?.worker;
  if (inline === undefined) return new Worker('show_worker.js');
  inlineWorkerUrl ??= URL.createObjectURL(new Blob([inline], { type: 'text/javascript' }));
  return new Worker(inlineWorkerUrl);
}

export class ShowWorkers {
  // canvas: the screen's canvas, drawn from now on by the show's worker only.
  constructor(canvas) {
    if (typeof canvas.transferControlToOffscreen !== 'function') {
      throw new Error('this browser cannot draw the show from a worker (no OffscreenCanvas)');
    }
    this.show = spawn();
    this.tools = spawn();
    this.pending = new Map();
    this.nextCallId = 1;
    this.onRunEvent = () => {};    // a run's event: { type, id, ... }
    this.onRecorded = () => {};    // { blob, name }
    this.onFailure = () => {};     // the workers could not start (what)
    const offscreen = canvas.transferControlToOffscreen();
    this.show.postMessage({ type: 'canvas', canvas: offscreen, timeOrigin: performance.timeOrigin }, [offscreen]);
    for (const worker of [this.show, this.tools]) {
      worker.addEventListener('message', (event) => this.received(event.data));
      worker.addEventListener('error', (event) => {
        event.preventDefault();
        this.onFailure(event.message || 'its worker did not start');
      });
    }
  }

  received(message) {
    if (message.type === 'result') {
      const call = this.pending.get(message.callId);
      this.pending.delete(message.callId);
      if (message.error !== undefined) call?.reject(new Error(message.error));
      else call?.resolve(message.value);
    } else if (message.type === 'recorded') {
      this.onRecorded(message);
    } else {
      this.onRunEvent(message);
    }
  }

  // A message for the show's worker (see show_service.js).
  post(message, transfer = []) {
    this.show.postMessage(message, transfer);
  }

  // A call into the module: on the show's worker (what the screen holds) or the other.
  call(name, args = {}, { onShow = false, transfer = [] } = {}) {
    const callId = this.nextCallId++;
    const worker = onShow ? this.show : this.tools;
    return new Promise((resolve, reject) => {
      this.pending.set(callId, { resolve, reject });
      worker.postMessage({ type: 'call', callId, name, args }, transfer);
    });
  }
}
