// The 320 x 200 screen, shown as the window shows it: a 4:3 picture, as large as the
// canvas allows, with black bars around it. Pixels stay sharp and even at any size: the
// screen is first enlarged by nearest neighbour to whole multiples, the largest that do
// not exceed the picture, and only that is scaled smoothly to the picture's size. The
// colours arrive already expanded from the colour table's 6 bits (the same expansion as
// the window's), as RGBA bytes.
export const kWidth = 320;
export const kHeight = 200;

export class Screen {
  constructor(canvas) {
    this.canvas = canvas;
    this.source = document.createElement('canvas');
    this.source.width = kWidth;
    this.source.height = kHeight;
    this.sourceContext = this.source.getContext('2d');
    this.image = this.sourceContext.createImageData(kWidth, kHeight);
    this.intermediate = document.createElement('canvas');
    this.indices = new Uint8Array(kWidth * kHeight);
    this.framesPresented = 0;
    this.clear();
    new ResizeObserver(() => this.draw()).observe(canvas);
  }

  clear() {
    this.indices.fill(0);
    this.image.data.fill(0);
    for (let i = 3; i < this.image.data.length; i += 4) this.image.data[i] = 255;
    this.sourceContext.putImageData(this.image, 0, 0);
    this.scheduleDraw();
  }

  // One presented frame: the palette indices (kept for the page's tests and the picture
  // download) and their RGBA colours.
  present(indices, rgba) {
    this.indices.set(indices);
    this.image.data.set(rgba);
    this.sourceContext.putImageData(this.image, 0, 0);
    this.framesPresented += 1;
    this.scheduleDraw();
  }

  scheduleDraw() {
    if (this.drawPending) return;
    this.drawPending = true;
    requestAnimationFrame(() => {
      this.drawPending = false;
      this.draw();
    });
  }

  draw() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(this.canvas.clientWidth * ratio));
    const height = Math.max(1, Math.round(this.canvas.clientHeight * ratio));
    if (this.canvas.width !== width || this.canvas.height !== height) {
      this.canvas.width = width;
      this.canvas.height = height;
    }
    // The largest 4:3 rectangle centred in the canvas.
    let pictureWidth = width;
    let pictureHeight = height;
    if (width * 3 > height * 4) pictureWidth = Math.floor((height * 4) / 3);
    else pictureHeight = Math.floor((width * 3) / 4);
    const x = Math.floor((width - pictureWidth) / 2);
    const y = Math.floor((height - pictureHeight) / 2);

    const scaleX = Math.max(1, Math.floor(pictureWidth / kWidth));
    const scaleY = Math.max(1, Math.floor(pictureHeight / kHeight));
    if (this.intermediate.width !== kWidth * scaleX || this.intermediate.height !== kHeight * scaleY) {
      this.intermediate.width = kWidth * scaleX;
      this.intermediate.height = kHeight * scaleY;
    }
    const enlarge = this.intermediate.getContext('2d');
    enlarge.imageSmoothingEnabled = false;
    enlarge.drawImage(this.source, 0, 0, this.intermediate.width, this.intermediate.height);

    const context = this.canvas.getContext('2d');
    context.fillStyle = '#000';
    context.fillRect(0, 0, width, height);
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = 'high';
    context.drawImage(this.intermediate, x, y, pictureWidth, pictureHeight);
  }

  // The current frame as a 320 x 200 PNG, pixel for pixel.
  toPngBlob() {
    return new Promise((resolve) => this.source.toBlob(resolve, 'image/png'));
  }
}
