// Scenes in links: the fragment "#scene=" followed by the scene's UTF-8 text, compressed
// with the browser's own deflate (CompressionStream) and written in base64url. Reading a
// link checks every step and says in words what is wrong; a scene is never inflated past
// kMaxSceneBytes, so no link can exhaust the page.
export const kFragmentKey = 'scene=';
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
const kMaxEncodedLength = Math.ceil((kMaxSceneBytes * 4) / 3) + 4;

export class LinkError extends Error {}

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
  const bytes = new Uint8Array(total);
  let offset = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, offset);
    offset += chunk.length;
  }
  return bytes;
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

// The scene text in a fragment ("#scene=..."), or null when the fragment holds no scene.
export async function decodeFragment(fragment) {
  const body = fragment.startsWith('#') ? fragment.slice(1) : fragment;
  if (!body.startsWith(kFragmentKey)) return null;
  const encoded = body.slice(kFragmentKey.length);
  if (encoded.length === 0) throw new LinkError("the link's scene is empty");
  if (encoded.length > kMaxEncodedLength) throw new LinkError("the link's scene is too long");
  const compressed = fromBase64Url(encoded);
  let bytes;
  try {
    const stream = new Blob([compressed]).stream().pipeThrough(new DecompressionStream('deflate'));
    bytes = await collect(stream, kMaxSceneBytes);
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
