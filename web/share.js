// Scenes in links: the fragment "#scene=" followed by the scene's UTF-8 text, compressed
// with the browser's own deflate (CompressionStream) and written in base64url; "&autoplay"
// and "&frame=N" may follow. Reading a link checks every step and says in words what is
// wrong. A fragment longer than kMaxFragmentLength is refused before anything is decoded,
// and the deflate data is fed to the decompressor in small slices with the inflated size
// checked after each, so a crafted link stops within one slice's worth past kMaxSceneBytes.
export const kFragmentKey = 'scene=';
// Far above any scene's link (kMaxLinkLength): the page makes none longer.
export const kMaxFragmentLength = 16384;
// One slice inflates to at most about 1,032 times its size (deflate's longest matches).
const kInflateSliceBytes = 64;
// The largest scene the page takes, far above any real one (nine pictures of 25 rows and
// the settings are a few hundred lines): a text area of many more lines takes the browser
// seconds to lay out.
export const kMaxSceneBytes = 256 << 10;
export const kMaxSceneLines = 20000;

// Why text is too large for the page, or null when it is not.
export function sceneTooLarge(text) {
  const bytes = new TextEncoder().encode(text).length;
  if (bytes > kMaxSceneBytes) return `${bytes} bytes; at most ${kMaxSceneBytes}`;
  let lines = 1;
  for (let i = text.indexOf('\n'); i !== -1; i = text.indexOf('\n', i + 1)) lines += 1;
  if (lines > kMaxSceneLines) return `${lines} lines; at most ${kMaxSceneLines}`;
  return null;
}
// Longer links are offered as a file instead: many programs cut links past this length.
export const kMaxLinkLength = 8000;

export class LinkError extends Error {}

// The inflated bytes of compressed, fed slice by slice; a LinkError as soon as they pass
// limit, and the stream is abandoned there.
async function inflateBounded(compressed, limit) {
  const stream = new DecompressionStream('deflate');
  const writer = stream.writable.getWriter();
  const reader = stream.readable.getReader();
  const chunks = [];
  let total = 0;
  let tooLarge = false;
  const reading = (async () => {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) return;
      total += value.length;
      if (total > limit) {
        tooLarge = true;
        reader.cancel().catch(() => {});
        return;
      }
      chunks.push(value);
    }
  })();
  const writing = (async () => {
    for (let at = 0; at < compressed.length && !tooLarge; at += kInflateSliceBytes) {
      await writer.write(compressed.subarray(at, at + kInflateSliceBytes));
    }
    if (!tooLarge) await writer.close();
  })();
  const outcome = await Promise.allSettled([reading, writing]);
  if (tooLarge) {
    writer.abort().catch(() => {});
    throw new LinkError(`the link's scene is larger than ${limit / 1024} KiB`);
  }
  const failed = outcome.find((o) => o.status === 'rejected');
  if (failed) throw failed.reason;
  return joined(chunks, total);
}

function joined(chunks, total) {
  const bytes = new Uint8Array(total);
  let offset = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, offset);
    offset += chunk.length;
  }
  return bytes;
}

async function collect(stream, limit) {
  const reader = stream.getReader();
  const chunks = [];
  let total = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    total += value.length;
    if (total > limit) {
      reader.cancel().catch(() => {});
      throw new LinkError(`the link's scene is larger than ${limit / 1024} KiB`);
    }
    chunks.push(value);
  }
  return joined(chunks, total);
}

function toBase64Url(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64Url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text)) {
    throw new LinkError("the link's scene is not base64url text (letters, digits, - and _ only)");
  }
  if (text.length % 4 === 1) throw new LinkError("the link's scene is cut short");
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

export async function encodeScene(text) {
  const bytes = new TextEncoder().encode(text);
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate'));
  return toBase64Url(await collect(stream, Infinity));
}

// The fragment's parts: { scene (base64url text or null), autoplay, frame (a number from
// 1, or null), embed }. Parts are separated by "&"; unknown ones are ignored.
export function fragmentParts(fragment) {
  const body = fragment.startsWith('#') ? fragment.slice(1) : fragment;
  const parts = { scene: null, autoplay: false, frame: null, embed: false };
  if (body.length > kMaxFragmentLength) return { ...parts, scene: body, tooLong: true };
  for (const part of body.split('&')) {
    if (part.startsWith(kFragmentKey)) parts.scene = part.slice(kFragmentKey.length);
    else if (part === 'autoplay') parts.autoplay = true;
    else if (part === 'embed') parts.embed = true;
    else if (/^frame=\d{1,9}$/.test(part) && Number(part.slice(6)) >= 1) parts.frame = Number(part.slice(6));
  }
  return parts;
}

// The scene text in a fragment ("#scene=..."), or null when the fragment holds no scene.
export async function decodeFragment(fragment) {
  const parts = fragmentParts(fragment);
  if (parts.tooLong) throw new LinkError(`the link is too long (over ${kMaxFragmentLength} characters)`);
  if (parts.scene === null) return null;
  const encoded = parts.scene;
  if (encoded.length === 0) throw new LinkError("the link's scene is empty");
  const compressed = fromBase64Url(encoded);
  let bytes;
  try {
    bytes = await inflateBounded(compressed, kMaxSceneBytes);
  } catch (error) {
    if (error instanceof LinkError) throw error;
    throw new LinkError("the link's scene is damaged (not deflate data, or cut short)");
  }
  let text;
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    throw new LinkError("the link's scene is not text");
  }
  const tooLarge = sceneTooLarge(text);
  if (tooLarge) throw new LinkError(`the link's scene is too large (${tooLarge})`);
  return text;
}

export function linkFor(encoded) {
  const url = new URL(window.location.href);
  url.hash = kFragmentKey + encoded;
  return url.href;
}
