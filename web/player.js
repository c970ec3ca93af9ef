// The player under the screen: play and pause, one frame on, restart, seek to a frame, the
// number of the frame on the screen and the rate the show is measured at. The player keeps
// its paused state across runs (a restart or a seek of a paused show stays paused); the
// page's run host asks it whether the show may present its next frame.
// The rate is measured over the news of the last few seconds: the show's worker tells of
// its frames once a second while it plays (show_service.js), and the counter is redrawn
// with each news, since each redraw costs the page a rendering of its own beside the
// screen's frames (see docs/performance.md).
const kRateWindowMs = 3000;
const kProgressAfterMs = 1000;

export class Player extends EventTarget {
  constructor({ play, step, restart, frame, rate, seekForm, seekInput, progress }) {
    super();
    this.elements = { play, step, restart, frame, rate, seekInput, progress };
    this.paused = false;
    this.host = null;
    this.frame = 0;       // the number of the frame on the screen, from 1; 0: none yet
    this.presents = [];   // { atMs, frames } of the last second's news of frames, for the rate
    this.seekStarted = null;
    this.onRestart = () => {};
    this.onSeek = () => {};
    this.onStart = null;  // returns true when the click started a show waiting for its key
    play.addEventListener('click', () => {
      if (!this.onStart?.()) this.setPaused(!this.paused);
    });
    step.addEventListener('click', () => this.step());
    restart.addEventListener('click', () => this.onRestart());
    seekForm.addEventListener('submit', (event) => {
      event.preventDefault();
      const target = Number(seekInput.value);
      if (Number.isInteger(target) && target >= 1) this.onSeek(target);
    });
    this.render();
  }

  // A new run: its host, and the frame it starts at (a seek starts further on).
  attach(host, startFrame = 0) {
    this.host = host;
    this.frame = 0;
    this.presents = [];
    this.seekStarted = startFrame > 0 ? performance.now() : null;
    this.elements.progress.hidden = true;
    this.render();
  }

  setPaused(paused) {
    this.paused = paused;
    if (!paused) this.host?.release();
    this.render();
    this.changed();
  }

  // One more frame, then paused again.
  step() {
    if (!this.paused) this.setPaused(true);
    else this.host?.release({ step: true });
  }

  // The run presented frames frames, the last its frame number frame (from 0), at atMs.
  presented(frame, frames = 1, atMs = performance.now()) {
    this.frame = frame + 1;
    this.presents.push({ atMs, frames });
    while (this.presents.length && this.presents[0].atMs < atMs - kRateWindowMs) this.presents.shift();
    if (this.seekStarted !== null) {
      this.seekStarted = null;
      this.elements.progress.hidden = true;
    }
    this.renderCounter();
  }

  // Frames computed unseen on the way to a seek's frame.
  seekProgress(frame, startFrame) {
    if (this.seekStarted === null || performance.now() - this.seekStarted < kProgressAfterMs) return;
    const bar = this.elements.progress;
    bar.max = startFrame;
    bar.value = frame;
    bar.hidden = false;
  }

  ended() {
    this.presents = [];
    this.elements.progress.hidden = true;
    this.renderCounter();
  }

  // Frames a second since the first news in the window.
  rate() {
    const p = this.presents;
    if (p.length < 2 || this.paused) return null;
    const frames = p.slice(1).reduce((total, news) => total + news.frames, 0);
    return (frames * 1000) / (p[p.length - 1].atMs - p[0].atMs);
  }

  render() {
    const play = this.elements.play;
    play.textContent = this.paused || this.waiting ? 'Play' : 'Pause';
    this.renderCounter();
  }

  renderCounter() {
    this.elements.frame.textContent = this.frame ? `frame ${this.frame}` : 'frame –';
    const rate = this.rate();
    this.elements.rate.textContent = rate === null ? '– fps' : `${rate.toFixed(1)} fps`;
  }

  changed() {
    this.dispatchEvent(new Event('change'));
  }
}
