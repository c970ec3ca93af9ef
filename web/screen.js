// The 320 x 200 screen, drawn in the show's worker: an OffscreenCanvas of exactly 320 x 200
// pixels whose placeholder on the page the style sheet stretches to a 4:3 picture, as the
// monitor showed it, with sharp pixels (image-rendering: pixelated); the browser's
// compositor does the scaling. The canvas is written only when the show presents a frame,
// so a screen that does not change costs nothing. The colours arrive already expanded
// from the colour table's 6 bits (the same expansion as the window's), as RGBA bytes.
export const kWidth = 320;
export const kHeight = 200;

export class Screen {
  constructor(canvas) {
    this.canvas = canvas;
    canvas.width = kWidth;
    canvas.height = kHeight;
    this.context = canvas.getContext('2d', { alpha: false });
    this.image = this.context.createImageData(kWidth, kHeight);
    this.indices = new Uint8Array(kWidth * kHeight);
    this.onFrame = null;  // called with each presented frame's canvas
    this.over = null;
    this.clear();
  }

  clear() {
    this.over = null;  // lets a finished run's memory go
    this.indices.fill(0);
    this.image.data.fill(0);
    for (let i = 3; i < this.image.data.length; i += 4) this.image.data[i] = 255;
    this.context.putImageData(this.image, 0, 0);
  }

  // The screen as it stands, not a frame of the show: palette indices and RGBA colours.
  // The colours are drawn from where they lie (the module's memory), not copied first:
  // the canvas takes its own copy at once, and each frame's bytes cross memory once less.
  show(indices, rgba) {
    this.indices.set(indices);
    this.context.putImageData(this.imageOver(rgba), 0, 0);
  }

  // An ImageData over the RGBA bytes, kept while they stay in the same place.
  imageOver(rgba) {
    const over = this.over;
    if (over && over.buffer === rgba.buffer && over.offset === rgba.byteOffset) return over.image;
    const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, kWidth * kHeight * 4);
    this.over = { buffer: rgba.buffer, offset: rgba.byteOffset, image: new ImageData(pixels, kWidth, kHeight) };
    return this.over.image;
  }

  // One presented frame: the palette indices (kept for the page's tests and the picture
  // download) and their RGBA colours.
  present(indices, rgba) {
    this.show(indices, rgba);
    if (this.onFrame) this.onFrame(this.canvas);
  }

  // The current frame as a 320 x 200 PNG, pixel for pixel.
  toPngBlob() {
    return this.canvas.convertToBlob({ type: 'image/png' });
  }
}

// RGBA bytes of a 320 x 200 picture as a PNG.
export function pngOf(rgba) {
  const canvas = new OffscreenCanvas(kWidth, kHeight);
  canvas.getContext('2d').putImageData(new ImageData(rgba, kWidth, kHeight), 0, 0);
  return canvas.convertToBlob({ type: 'image/png' });
}
