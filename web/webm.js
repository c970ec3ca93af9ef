// A small WebM writer for one VP8 video track: the EBML header, a segment of unknown size
// with its info and track, then clusters of simple blocks (a new cluster at each key frame
// and before a block's time would leave a cluster's 16-bit reach). Times in milliseconds.
// The file is put together at the end, when its duration is known.
const kIds = {
  ebml: [0x1a, 0x45, 0xdf, 0xa3], ebmlVersion: [0x42, 0x86], ebmlReadVersion: [0x42, 0xf7],
  maxIdLength: [0x42, 0xf2], maxSizeLength: [0x42, 0xf3], docType: [0x42, 0x82],
  docTypeVersion: [0x42, 0x87], docTypeReadVersion: [0x42, 0x85],
  segment: [0x18, 0x53, 0x80, 0x67], info: [0x15, 0x49, 0xa9, 0x66], timecodeScale: [0x2a, 0xd7, 0xb1],
  duration: [0x44, 0x89],
  muxingApp: [0x4d, 0x80], writingApp: [0x57, 0x41], tracks: [0x16, 0x54, 0xae, 0x6b], trackEntry: [0xae],
  trackNumber: [0xd7], trackUid: [0x73, 0xc5], trackType: [0x83], codecId: [0x86], video: [0xe0],
  pixelWidth: [0xb0], pixelHeight: [0xba], cluster: [0x1f, 0x43, 0xb6, 0x75], timecode: [0xe7],
  simpleBlock: [0xa3],
};
const kUnknownSize = [0x01, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff];

function sizeBytes(size) {
  for (let length = 1; length <= 8; length += 1) {
    if (size < 2 ** (7 * length) - 1) {
      const bytes = [];
      for (let i = length - 1; i >= 0; i -= 1) bytes.push(Math.floor(size / 2 ** (8 * i)) & 0xff);
      bytes[0] |= 1 << (8 - length);
      return bytes;
    }
  }
  throw new RangeError('element too large');
}

function uintBytes(value) {
  const bytes = [];
  do {
    bytes.unshift(value & 0xff);
    value = Math.floor(value / 256);
  } while (value > 0);
  return bytes;
}

const element = (id, body) => [...id, ...sizeBytes(body.length), ...body];
const uint = (id, value) => element(id, uintBytes(value));
const text = (id, value) => element(id, [...new TextEncoder().encode(value)]);
function float(id, value) {
  const bytes = new Uint8Array(8);
  new DataView(bytes.buffer).setFloat64(0, value);
  return element(id, [...bytes]);
}

export class WebmWriter {
  constructor({ width, height, codecId = 'V_VP8' }) {
    this.width = width;
    this.height = height;
    this.codecId = codecId;
    this.parts = [];
    this.clusterMs = null;
  }

  head(durationMs) {
    const header = element(kIds.ebml, [
      ...uint(kIds.ebmlVersion, 1), ...uint(kIds.ebmlReadVersion, 1), ...uint(kIds.maxIdLength, 4),
      ...uint(kIds.maxSizeLength, 8), ...text(kIds.docType, 'webm'), ...uint(kIds.docTypeVersion, 2),
      ...uint(kIds.docTypeReadVersion, 2)]);
    const info = element(kIds.info, [...uint(kIds.timecodeScale, 1_000_000), ...float(kIds.duration, durationMs),
      ...text(kIds.muxingApp, 'smokedots'), ...text(kIds.writingApp, 'smokedots')]);
    const tracks = element(kIds.tracks, element(kIds.trackEntry, [
      ...uint(kIds.trackNumber, 1), ...uint(kIds.trackUid, 1), ...uint(kIds.trackType, 1),
      ...text(kIds.codecId, this.codecId),
      ...element(kIds.video, [...uint(kIds.pixelWidth, this.width), ...uint(kIds.pixelHeight, this.height)])]));
    return new Uint8Array([...header, ...kIds.segment, ...kUnknownSize, ...info, ...tracks]);
  }

  // One encoded frame: its bytes, its time in milliseconds, and whether it is a key frame.
  addFrame(data, timeMs, keyFrame) {
    if (this.clusterMs === null || keyFrame || timeMs - this.clusterMs > 32000) {
      this.clusterMs = timeMs;
      this.parts.push(new Uint8Array([...kIds.cluster, ...kUnknownSize, ...uint(kIds.timecode, timeMs)]));
    }
    const relative = timeMs - this.clusterMs;
    const head = [0x81, (relative >> 8) & 0xff, relative & 0xff, keyFrame ? 0x80 : 0x00];
    this.parts.push(new Uint8Array([...kIds.simpleBlock, ...sizeBytes(head.length + data.length), ...head]), data);
  }

  // The file, durationMs long (the last frame's time and its own length).
  blob(durationMs) {
    return new Blob([this.head(durationMs), ...this.parts], { type: 'video/webm' });
  }
}
