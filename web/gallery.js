// The gallery of the bundled scenes: a card for each, with its one-line description (the
// first line of its file, "# name: what it shows") and a thumbnail of its frame 300 that
// the module renders (in its worker) the first time the gallery is opened, one scene after
// another.

export const kThumbnailFrame = 300;

export function descriptionOf(text) {
  const match = /^#\s*[^:\n]*:\s*(.+)$/m.exec(text.split('\n', 1)[0]);
  return match ? match[1].trim() : '';
}

export class Gallery {
  // list: the element the cards go into; fetchScene(name) gives a scene's text;
  // choose(name) loads one; workers: the module's workers (show_client.js).
  constructor({ details, list, fetchScene, choose, workers }) {
    this.workers = workers;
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

  // A scene's frame as a data: address of its PNG, or null when the scene shows no such frame.
  async frameImage(sceneBytes, name, frame = kThumbnailFrame) {
    const png = await this.workers.call('framePng', { sceneBytes, name, frame });
    if (!png) return null;
    return new Promise((resolve, reject) => {
      const reader = new FileReader();
      reader.onload = () => resolve(reader.result);
      reader.onerror = () => reject(reader.error);
      reader.readAsDataURL(png);
    });
  }

  async renderAll() {
    for (const name of this.names ?? []) {
      const { image } = this.cards.get(name);
      try {
        const sceneBytes = new TextEncoder().encode(await this.fetchScene(name));
        const source = await this.frameImage(sceneBytes, name);
        if (!source) continue;
        image.src = source;
        image.alt = `Frame ${kThumbnailFrame} of ${name.replace(/\.scene$/, '')}`;
      } catch (error) {
        console.warn(`smokedots: no thumbnail of ${name}:`, error);
      }
    }
  }
}
