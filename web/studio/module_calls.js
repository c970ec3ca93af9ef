// The studio's calls into the show's module, answered in the page's worker for calls
// (show_client.js) on an idle instance of its own: drawings into od blocks with
// --picture's own code, and where the pictures' dots land on the screen over the whole
// show.
let workers = null;

// The page's workers, given once at its start.
export function useWorkers(given) {
  workers = given;
}

// A text drawing (bytes) into the block of object: { block, dots, thinnedFrom, error }.
export function blockFromTextDrawing(bytes, object) {
  return workers.call('pictureBlock', { bytes, object });
}

// An image's grey and alpha bytes (width x height each) into the block of object.
export function blockFromImage({ width, height, grey, alpha }, object, invert) {
  return workers.call('imageBlock', { width, height, grey, alpha, object, invert });
}

// { drawn: [x0, y0, x1, y1], objects: [{ object, steps, stepsClipped, reach, outside }] }
export function screenReach(sceneBytes) {
  return workers.call('screenReach', { sceneBytes });
}

// The most pixels --picture reads from an image, and its words when an image has more:
// checked on the PNG's header before anything is decoded (the browser would decode
// billions of pixels first, for seconds, and the module could not hold them).
export const kMostImagePixels = 16_000_000;

export function pngTooLarge(bytes) {
  if (bytes.length < 24 || String.fromCharCode(...bytes.subarray(12, 16)) !== 'IHDR') return null;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const width = view.getUint32(16);
  const height = view.getUint32(20);
  if (width * height <= kMostImagePixels) return null;
  return `the image is ${width}x${height} pixels; at most 16 million can be read`;
}

// The painter's 625 cells, '1' where a dot would leave the screen at some angle of the
// scene's turn (empty when the scene cannot be read).
export function cellReach(sceneBytes) {
  return workers.call('cellReach', { sceneBytes });
}

// A PNG (or any image the browser reads) as grey and alpha bytes. The grey is the
// luminance of the colours (Rec. 709 weights on linear light, as PNG readers convert
// colour to grey); a grey image keeps its own values.
export async function imagePixels(blob) {
  const bitmap = await createImageBitmap(blob, { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const context = canvas.getContext('2d');
  context.drawImage(bitmap, 0, 0);
  const { data } = context.getImageData(0, 0, bitmap.width, bitmap.height);
  const pixels = bitmap.width * bitmap.height;
  const grey = new Uint8Array(pixels);
  const alpha = new Uint8Array(pixels);
  const linear = (v) => { const c = v / 255; return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4; };
  const encoded = (l) => (l <= 0.0031308 ? 12.92 * l : 1.055 * l ** (1 / 2.4) - 0.055);
  for (let i = 0; i < pixels; i += 1) {
    const [r, g, b] = [data[4 * i], data[4 * i + 1], data[4 * i + 2]];
    grey[i] = r === g && g === b ? r
      : Math.round(255 * encoded(0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b)));
    alpha[i] = data[4 * i + 3];
  }
  return { width: bitmap.width, height: bitmap.height, grey, alpha };
}
