// The editor's findings: the error line that stopped the run, and the scene checker's
// findings on the editor's text, which its worker computes after a pause in typing (or at
// once) and which are shown only if the text is still the same when they come.
import { sceneTooLarge } from './share.js';

// "name:line: message" as the show writes its error lines.
export function diagnosticOf(line) {
  const match = /^(.*?):(\d+): (.*)$/.exec(line);
  if (match) return { line: Number(match[2]), column: null, message: match[3], severity: 'error' };
  return { line: null, column: null, message: line, severity: 'error' };
}

// The checker's findings as the editor lists them: warnings at their line and column, a
// stop as an error at its line.
export function findingsOf(check) {
  const findings = check.warnings.map((w) => ({
    line: w.line > 0 ? w.line : null,
    column: w.column > 0 ? w.column : null,
    message: w.message,
    severity: 'warning',
  }));
  if (check.stopStatus !== 0) {
    const stop = diagnosticOf(check.stopMessage || `the show would stop with status ${check.stopStatus}`);
    findings.unshift({ ...stop, line: check.stopLine > 0 ? check.stopLine : stop.line });
  }
  return findings;
}

export class Findings {
  // editor: the scene editor; workers: the module's workers; scene(): { bytes, name } of
  // the editor's scene.
  constructor({ editor, workers, scene }) {
    Object.assign(this, { editor, workers, scene });
    this.checked = [];      // the checker's findings on checkedText
    this.checkedText = null;
    this.run = [];          // the error line that stopped the run
    this.sequence = 0;
    this.timer = null;
  }

  show() {
    // The run's own error line stands first; the checker's stop at the same line is the same.
    const stops = new Set(this.run.map((d) => d.line));
    const checked = this.checked.filter((d) => !(d.severity === 'error' && stops.has(d.line)));
    this.editor.setDiagnostics([...this.run, ...checked]);
  }

  // A new run: its findings are to come; the checker's stand while the text is the same.
  runStarts() {
    this.run = [];
    if (this.editor.text !== this.checkedText) this.checked = [];
    this.show();
  }

  runStopped(errors) {
    this.run = errors.map(diagnosticOf);
    this.show();
    return this.run;
  }

  typed() {
    this.run = [];
  }

  // Checks the editor's text (at once, or after a pause in typing).
  check({ delayMs = 0 } = {}) {
    clearTimeout(this.timer);
    const sequence = ++this.sequence;
    this.timer = setTimeout(async () => {
      const text = this.editor.text;
      const { scene, name } = this.scene();
      if (sceneTooLarge(scene)) return;
      try {
        const check = await this.workers.call('check', { sceneBytes: new TextEncoder().encode(scene), name });
        if (sequence !== this.sequence || text !== this.editor.text) return;
        this.checked = findingsOf(check);
        this.checkedText = text;
        this.show();
      } catch (error) {
        console.warn('smokedots: the scene check failed:', error);
      }
    }, delayMs);
  }
}
