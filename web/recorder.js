// Recording a clip of the show in its worker: the screen drawn at 960 x 720 with sharp
// pixels into a canvas of its own, one video frame per frame the show presents (the frame
// on the screen when the recording starts is the first), each timed at the show's 70
// frames a second, encoded to VP8 by the browser (WebCodecs) and written as WebM, then
// handed to the page as NAME.webm when the recording stops (the button, or after the chosen
// length). While the encoder is behind, the show waits for it, so no frame is dropped.
import { WebmWriter } from './webm.js';

export const kRecordWidth = 960;
export const kRecordHeight = 720;
const kBitsPerSecond = 8_000_000;
const kShowFramesPerSecond = 70;
const kKeyFrameEvery = 140;
const kMostQueued = 4;

export function recordingSupported() {
  return typeof VideoEncoder === 'function' && typeof VideoFrame === 'function';
}

export class Recording {
  // screenCanvas: the 320 x 200 canvas; seconds: the length of the clip (0: until
  // stopped); done(blob) once the clip is complete; ready() when the encoder has caught up.
  constructor(screenCanvas, { seconds = 0, done, ready = () => {} }) {
    this.screenCanvas = screenCanvas;
    this.canvas = new OffscreenCanvas(kRecordWidth, kRecordHeight);
    this.context = this.canvas.getContext('2d', { alpha: false });
    this.context.imageSmoothingEnabled = false;
    this.webm = new WebmWriter({ width: kRecordWidth, height: kRecordHeight });
    this.frames = 0;
    this.lastFrame = seconds > 0 ? seconds * kShowFramesPerSecond : Infinity;
    this.done = done;
    this.stopped = false;
    this.encoder = new VideoEncoder({
      output: (chunk) => {
        const data = new Uint8Array(chunk.byteLength);
        chunk.copyTo(data);
        this.webm.addFrame(data, Math.round(chunk.timestamp / 1000), chunk.type === 'key');
      },
      error: (error) => console.warn('smokedots: the recording failed:', error),
    });
    this.encoder.configure({ codec: 'vp8', width: kRecordWidth, height: kRecordHeight,
      bitrate: kBitsPerSecond, framerate: kShowFramesPerSecond });
    this.encoder.addEventListener('dequeue', () => {
      if (!this.behind()) ready();
    });
    this.addFrame();
  }

  // The frame on the screen, as the clip's next video frame.
  addFrame() {
    if (this.stopped) return;
    this.context.drawImage(this.screenCanvas, 0, 0, kRecordWidth, kRecordHeight);
    const timestamp = Math.round((this.frames * 1e6) / kShowFramesPerSecond);
    const frame = new VideoFrame(this.canvas, { timestamp, duration: Math.round(1e6 / kShowFramesPerSecond) });
    this.encoder.encode(frame, { keyFrame: this.frames % kKeyFrameEvery === 0 });
    frame.close();
    this.frames += 1;
    if (this.frames >= this.lastFrame) this.stop();
  }

  // The show should wait before its next frame.
  behind() {
    return !this.stopped && this.encoder.encodeQueueSize >= kMostQueued;
  }

  async stop() {
    if (this.stopped) return;
    this.stopped = true;
    await this.encoder.flush();
    this.encoder.close();
    this.done(this.webm.blob((this.frames * 1000) / kShowFramesPerSecond));
  }

  get active() {
    return !this.stopped;
  }
}
