// What leaves the page or comes into it as a file or a link: downloads (the picture, the
// clip, the scene), Share (a link on the clipboard, or a file when the scene is too long
// for one), and Open file and Save file.
import { showMessage } from './page_message.js';
import { encodeScene, kMaxLinkLength, linkFor } from './share.js';

// The largest file taken as a scene: far above any scene the page runs (see share.js).
export const kMostSceneFileBytes = 4 * 1024 * 1024;

export function download(blob, fileName) {
  const link = document.getElementById('download');
  const url = URL.createObjectURL(blob);
  link.href = url;
  link.download = fileName;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

export const sceneFileName = (name) => (name.endsWith('.scene') ? name : `${name}.scene`);

export function saveScene(text, name) {
  download(new Blob([text], { type: 'text/plain' }), sceneFileName(name));
}

// A link that holds text, in the address bar and on the clipboard; the link is returned.
export async function share(text, name) {
  const link = linkFor(await encodeScene(text));
  if (link.length > kMaxLinkLength) {
    saveScene(text, name);
    showMessage(`The scene is too long for a link (${link.length} characters); it was saved as a file instead.`, 'info');
    return link;
  }
  history.replaceState(null, '', link);
  let copied = false;
  try {
    await navigator.clipboard.writeText(link);
    copied = true;
  } catch {}
  showMessage(copied ? 'The link to this scene is in the address bar and on the clipboard.' : 'The link to this scene is in the address bar.', 'info');
  return link;
}

// The HTML that shows the scene in another page (an iframe of the page in embed mode),
// on the clipboard and in the message; the snippet is returned.
export async function embed(text, label) {
  const link = linkFor(await encodeScene(text));
  if (link.length > kMaxLinkLength) {
    showMessage(`The scene is too long for a link (${link.length} characters), so it cannot be embedded.`);
    return null;
  }
  const source = link.replace('#scene=', '#embed&scene=');
  const title = `smokedots: ${label}`.replace(/[&<>"]/g, (c) => `&#${c.charCodeAt(0)};`);
  const snippet = `<iframe src="${source.replace(/&/g, '&amp;')}" width="640" height="480" title="${title}" `
    + 'style="border:0" allow="fullscreen"></iframe>';
  let copied = false;
  try {
    await navigator.clipboard.writeText(snippet);
    copied = true;
  } catch {}
  showMessage(`${copied ? 'On the clipboard, to paste' : 'To copy'} into another page: ${snippet}`, 'info');
  return snippet;
}

// A scene file's text, or null (and a message) when it is too large to be one.
export async function sceneFileText(file) {
  if (file.size > kMostSceneFileBytes) {
    showMessage(`${file.name} is too large to be a scene (${file.size} bytes).`);
    return null;
  }
  return file.text();
}
