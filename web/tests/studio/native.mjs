// The native program for the studio's module tests: its path (SMOKEDOTS_NATIVE, default
// build/smokedots), or null when it has not been built, in which case those cases skip.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const project = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const candidate = path.resolve(project, process.env.SMOKEDOTS_NATIVE ?? 'build/smokedots');
export const native = fs.existsSync(candidate) ? candidate : null;

export const bundledScenes = fs.readdirSync(path.join(project, 'examples')).filter((n) => n.endsWith('.scene'))
  .map((name) => [name, fs.readFileSync(path.join(project, 'examples', name), 'latin1')]);

// Runs fn with a scratch folder that is removed afterwards.
export function inScratch(fn) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'smokedots-studio-'));
  try {
    return fn(folder);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// What --picture=N prints for the drawing text.
export function nativePictureBlock(object, drawing) {
  return inScratch((folder) => {
    const file = path.join(folder, 'drawing.txt');
    fs.writeFileSync(file, drawing);
    return execFileSync(native, [`--picture=${object}`, file], { stdio: ['ignore', 'pipe', 'pipe'] }).toString('latin1');
  });
}

// The 256 colours of the palette of the native show of the scene, as '#rrggbb', read from
// the palette of its screenshot after one frame.
export function nativePalette(sceneText) {
  return inScratch((folder) => {
    const scene = path.join(folder, 'scene.scene');
    const png = path.join(folder, 'shot.png');
    fs.writeFileSync(scene, sceneText, 'latin1');
    execFileSync(native, ['--display=none', '--fps=0', '--frames=1', `--screenshot=${png}`, scene], { stdio: 'ignore' });
    const hex = execFileSync('/usr/bin/python3', ['-c',
      'import sys\nfrom PIL import Image\np = Image.open(sys.argv[1]).getpalette()\n' +
      'print(" ".join("#%02x%02x%02x" % tuple(p[3*i:3*i+3]) for i in range(256)))', png]).toString().trim();
    return hex.split(' ');
  });
}
