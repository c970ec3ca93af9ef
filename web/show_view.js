// The show on the page: the run on the screen as the page sees it (its console text on
// the text screen and in the screen reader's log, the frames its worker presented, its
// end), what the show is doing for the screen's caption and text alternative, and the
// person's part in it: the start key, play and pause, steps, restart, seek, recording.
// The run itself is computed and drawn in the show's worker (show_client.js).
import { recordingSupported } from './recorder.js';

// The frames a seek computes without asking: under a minute of unseen frames at the pace
// they are computed in the page (about 110,000 a second on a fast machine, see
// docs/performance.md), a minute or two on a slower one.
export const kFramesWithoutAsking = 5_000_000;
export const kUnseenFramesPerSecond = 110_000;

export class ShowView {
  // elements: { show, screen, caption, record }; sceneName() names the scene on show;
  // runAgain(text, { name, autoplay, startFrame, seek }) runs a scene on the page;
  // askFirst(frame, go) asks before a seek far into the show (go() seeks); onRead(run) once a run has read its scene without a stop; onStopped(run) when it ended
  // with another status than 0; onFailed(what) when it could not run; onState(state) after
  // each change of what the show is doing.
  constructor({ workers, player, textScreen, consoleLog, elements, sceneName, runAgain, askFirst, onRead, onStopped,
    onFailed, onRecorded, onState = () => {} }) {
    Object.assign(this, { workers, player, textScreen, consoleLog, elements, sceneName, runAgain, askFirst, onRead,
      onStopped, onFailed, onRecorded, onState });
    this.active = null;
    this.nextRunId = 1;
    this.framesPresented = 0;
    this.recording = false;
    workers.onRunEvent = (message) => this.received(message);
    workers.onRecorded = ({ blob, name }) => {
      this.recording = false;
      this.elements.record.textContent = 'Record';
      this.onRecorded(blob, name);
    };
    // The worker holds the show after each frame while the player is paused.
    player.addEventListener('change', () => workers.post({ type: 'paused', paused: player.paused }));
    player.onRestart = () => this.restart();
    player.onSeek = (frame) => this.seek(frame);
    player.onStart = () => {
      if (this.state() !== 'waiting') return false;
      this.key();
      return true;
    };
  }

  // What the show is doing, for the screen's caption, its text alternative and the cursor.
  state(run = this.active) {
    if (!run) return 'loading';
    if (run.ended) return run.status === 0 ? 'ended' : 'stopped';
    if (run.graphics) return this.player.paused ? 'paused' : 'playing';
    return run.waitingForKey ? 'waiting' : 'loading';
  }

  render() {
    const state = this.state();
    const scene = this.sceneName().replace(/\.scene$/, '');
    const captions = {
      waiting: 'Click or tap here to start the show; a key starts it once the show has the focus (Tab to it)',
      stopped: 'The scene stopped: see the message and the editor',
    };
    const caption = this.elements.caption;
    caption.textContent = captions[state] ?? '';
    caption.hidden = !captions[state];
    const described = {
      loading: 'loading',
      waiting: 'waiting for a key to start',
      playing: 'playing',
      paused: `paused at frame ${this.player.frame}`,
      ended: 'ended; the report is on the text screen',
      stopped: 'stopped with an error',
    };
    this.elements.screen.setAttribute('aria-label', `The show's screen, ${scene}: ${described[state]}`);
    this.textScreen.setBlinking(state === 'waiting');
    this.player.waiting = state === 'waiting';
    this.player.render();
    this.elements.show.dataset.state = state;
    this.onState(state);
  }

  // A new run of sceneBytes (text: the same as a string, for Restart and Seek); the run
  // before it ends at once. fps and frames as --fps and --frames, startFrame as
  // --start-frame, autostart: without waiting for a key.
  // quiet (the studio's runs of a changed scene): the console log for screen readers keeps
  // the lines it has and takes none of the run's text before its graphics begin (the
  // same script read again), only its errors and what comes after.
  start({ sceneBytes, text, name, fps, frames, startFrame, autostart, quiet = false }) {
    if (this.active) this.active.retire();
    this.textScreen.reset();
    if (!quiet) this.consoleLog.reset();
    this.framesPresented = 0;
    const workers = this.workers;
    const run = {
      id: this.nextRunId++,
      text,
      name,
      retired: false,
      ended: false,
      status: null,
      graphics: false,
      waitingForKey: false,
      stdout: [],  // the bytes written, in chunks
      stdoutLength: 0,
      errors: [],
      quiet,
      addKey: () => workers.post({ type: 'key', id: run.id }),
      release: ({ step = false } = {}) => workers.post({ type: 'release', id: run.id, step }),
      retire() {
        run.retired = true;
        workers.post({ type: 'retire', id: run.id });
      },
    };
    this.active = run;
    this.player.attach(run, startFrame);
    this.render();
    workers.post({ type: 'run', id: run.id, sceneBytes, name, fps, frames, startFrame, autostart,
      paused: this.player.paused });
    return run;
  }

  // What the run's worker says, for the run on the screen only.
  received(message) {
    const run = this.active;
    if (!run || run.retired || message.id !== run.id) return;
    switch (message.type) {
      case 'write':
        run.stdout.push(message.bytes);
        run.stdoutLength += message.bytes.length;
        this.textScreen.write(message.bytes);
        if (!run.quiet) this.consoleLog.write(message.bytes);
        break;
      case 'cursor':
        if (!run.quiet) this.consoleLog.flush();  // text placed elsewhere on the screen is a line of its own
        this.textScreen.setCursor(message.column, message.row);
        break;
      case 'clear':
        this.textScreen.clear();
        break;
      case 'error': {
        run.errors.push(message.line);
        const line = `smokedots: ${message.line}\n`;
        this.textScreen.writeText(line);
        this.consoleLog.write(new TextEncoder().encode(line));
        break;
      }
      case 'read':
        run.readingDone = true;
        this.onRead(run);
        break;
      case 'waiting':
        run.waitingForKey = true;
        this.render();
        break;
      case 'keyTaken':
        run.waitingForKey = false;
        break;
      case 'graphics':
        run.graphics = message.on;
        if (message.on) run.quiet = false;
        this.render();
        break;
      case 'present':
        run.firstPresentMs ??= message.atMs;
        run.lastPresentMs = message.atMs;
        this.framesPresented += message.frames;
        this.player.presented(message.frame, message.frames, message.atMs);
        if (this.player.paused) this.render();
        break;
      case 'seekProgress':
        this.player.seekProgress(message.frame, message.startFrame);
        break;
      case 'ends':
        run.ended = true;
        run.status = message.status;
        this.consoleLog.flush();
        this.player.ended();
        this.render();
        if (message.status !== 0) this.onStopped(run);
        break;
      case 'failed':
        run.ended = true;
        run.status = -1;
        this.render();
        this.onFailed(message.what);
        break;
    }
  }

  // The show's key press: it starts the show at the prompt and ends it while it plays.
  key() {
    if (this.active && !this.active.ended) this.active.addKey();
  }

  restart() {
    const run = this.active;
    if (run) this.runAgain(run.text, { name: run.name, autoplay: true });
  }

  // Seeking runs the scene again from its start, the frames before frame unseen and unpaced,
  // and shows frame (from 1) without waiting for a key, the first frame too. A frame
  // further than kFramesWithoutAsking is sought only once the person says so.
  seek(frame, { asked = false } = {}) {
    const run = this.active;
    if (!run) return;
    if (frame > kFramesWithoutAsking && !asked) {
      this.askFirst(frame, () => this.seek(frame, { asked: true }));
      return;
    }
    this.runAgain(run.text, { name: run.name, startFrame: Math.max(0, frame - 1), seek: true });
  }

  // The palette indices of the frame on the screen, and the frame as a PNG.
  indices() {
    return this.workers.call('indices', {}, { onShow: true });
  }

  png() {
    return this.workers.call('png', {}, { onShow: true });
  }

  // Starts a recording of seconds (0: until called again), or stops the one going.
  toggleRecording(seconds, name) {
    if (!recordingSupported()) return;
    this.workers.post({ type: 'record', seconds, name });
    if (this.recording) return;
    this.recording = true;
    this.elements.record.textContent = 'Stop recording';
  }
}
