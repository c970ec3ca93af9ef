// The gallery of the bundled scenes: a card for each, with its one-line description (the
// first line of its file, "# name: what it shows") and a thumbnail of its frame 300 that
// the module renders the first time the gallery is opened, one scene after another.
import { renderFrame } from './run.js';
import { kHeight, kWidth } from './screen.js';

export const kThumbnailFrame = 300;

export function descriptionOf(text) {
  const match = /^#\s*[^:\n]*:\s*(.+)$/m.exec(text.split('\n', 1)[0]);
  return match ? match[1].trim() : '';
}

export class Gallery {
  // list: the element the cards go into; fetchScene(name) gives a scene's text;
  // choose(name) loads one.
  constructor({ details, list, fetchScene, choose }) {
    this.details = details;
    this.list = list;
    this.fetchScene = fetchScene;
    this.choose = choose;
    this.cards = new Map();
    this.rendered = null;
    details.addEventListener('toggle', () => {
      if (details.open) this.renderThumbnails();
    });
  }

  async show(names) {
    this.names = names;
    for (const name of names) {
      const card = document.createElement('button');
      card.type = 'button';
      card.className = 'scene-card';
      const image = document.createElement('img');
      image.alt = '';
      image.width = 160;
      image.height = 120;
      const title = Object.assign(document.createElement('span'), { className: 'scene-name', textContent: name.replace(/\.scene$/, '') });
      const about = Object.assign(document.createElement('span'), { className: 'scene-about' });
      card.append(image, title, about);
      card.addEventListener('click', () => this.choose(name));
      const item = document.createElement('li');
      item.append(card);
      this.list.append(item);
      this.cards.set(name, { card, image, about });
    }
    for (const name of names) {
      try {
        this.cards.get(name).about.textContent = descriptionOf(await this.fetchScene(name));
      } catch {}
    }
  }

  // Every thumbnail, once; resolves when they are drawn.
  renderThumbnails() {
    if (!this.rendered) this.rendered = this.renderAll();
    return this.rendered;
  }

  async renderAll() {
    const canvas = document.createElement('canvas');
    canvas.width = kWidth;
    canvas.height = kHeight;
    const context = canvas.getContext('2d');
    for (const name of this.names ?? []) {
      const { image } = this.cards.get(name);
      try {
        const sceneBytes = new TextEncoder().encode(await this.fetchScene(name));
        const rgba = await renderFrame({ sceneBytes, name, frame: kThumbnailFrame });
        if (!rgba) continue;
        context.putImageData(new ImageData(rgba, kWidth, kHeight), 0, 0);
        image.src = canvas.toDataURL('image/png');
        image.alt = `Frame ${kThumbnailFrame} of ${name.replace(/\.scene$/, '')}`;
      } catch (error) {
        console.warn(`smokedots: no thumbnail of ${name}:`, error);
      }
    }
  }
}
