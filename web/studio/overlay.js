// Where each dot lands: drawn over the screen, the rectangle in which dots are drawn and
// every spot where a picture's dot falls outside it at some angle of the rotation (spots
// beyond the screen's edge are marked at the edge), as the scene checker's off-screen
// warnings find them. Beside the toggle, one line per object says how often it is clipped.
import { el } from './dom.js';
import { screenReach } from './module_calls.js';

const kScale = 3;
const kWidth = 320;
const kHeight = 200;
const kDelayMs = 200;

export class Overlay {
  constructor(studio, stage) {
    this.studio = studio;
    this.canvas = el('canvas', { className: 'reach-overlay', width: kWidth * kScale, height: kHeight * kScale, hidden: true,
      'aria-hidden': 'true' });
    stage.append(this.canvas);
    this.toggle = el('input', { type: 'checkbox', onchange: () => this.refresh(this.studio.text) });
    this.summary = el('ul', { className: 'reach-summary' });
    this.element = el('section', { className: 'studio-part', 'aria-labelledby': 'studio-overlay-title' },
      el('h3', { id: 'studio-overlay-title', text: 'Screen' }),
      el('label', {}, this.toggle, ' Show where dots leave the screen'), this.summary);
    this.sequence = 0;
  }

  refresh(text) {
    clearTimeout(this.timer);
    const on = this.toggle.checked;
    this.canvas.hidden = !on;
    if (!on) {
      this.summary.replaceChildren();
      return;
    }
    const sequence = ++this.sequence;
    this.timer = setTimeout(async () => {
      const reach = await screenReach(new TextEncoder().encode(text));
      if (sequence === this.sequence) this.draw(reach);
    }, kDelayMs);
  }

  draw(reach) {
    this.reach = reach;
    const context = this.canvas.getContext('2d');
    context.clearRect(0, 0, this.canvas.width, this.canvas.height);
    const [x0, y0, x1, y1] = reach.drawn;
    context.strokeStyle = '#4cf';
    context.lineWidth = 2;
    context.setLineDash([6, 4]);
    context.strokeRect(x0 * kScale, y0 * kScale, (x1 - x0 + 1) * kScale, (y1 - y0 + 1) * kScale);
    context.setLineDash([]);
    context.fillStyle = '#f44';
    for (const object of reach.objects) {
      for (const [x, y] of object.outside) {
        const cx = Math.min(kWidth - 1, Math.max(0, x));
        const cy = Math.min(kHeight - 1, Math.max(0, y));
        context.fillRect(cx * kScale, cy * kScale, kScale, kScale);
      }
    }
    this.summary.replaceChildren(...reach.objects.map((o) => el('li', {
      text: o.stepsClipped === 0
        ? `object ${o.object}: on the screen at every angle`
        : `object ${o.object}: dots leave the screen at ${o.stepsClipped} of ${o.steps} angles (x ${o.reach[0]}..${o.reach[2]}, y ${o.reach[1]}..${o.reach[3]})`,
    })));
  }
}
