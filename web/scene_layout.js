// Which fixed columns the line of a scene script uses: the command letter in column 0 and
// the number fields at their columns (counted from 0 here; the ruler shows them from 1, as
// the checker does), or the 25 picture columns of a picture row. Picture rows are the 25 lines after an "od" line read in DOT mode, as the
// reader takes them.
const kPictureRows = 25;

const settingNames = {
  i: { r: 'roll increment', y: 'yaw increment', p: 'pitch increment' },
  s: { r: 'starting roll', y: 'starting yaw', p: 'starting pitch' },
  h: { x: 'screen offset X', y: 'screen offset Y' },
};

// Each field: [first column, last column, label]; with a one-line description.
export function lineLayout(line, pictureRow) {
  if (pictureRow !== null) {
    return {
      title: `picture row ${pictureRow.row} of object ${pictureRow.object}: '.' marks a dot`,
      fields: [[0, 0, '|'], [1, 25, 'picture columns 1..25']],
    };
  }
  const letter = line[0];
  const kind = line[1];
  switch (letter) {
    case 'i':
    case 's':
    case 'h':
      return {
        title: `${letter}${kind ?? ''}: ${settingNames[letter][kind] ?? 'ignored (unknown second letter)'}`,
        fields: [[0, 1, letter + (kind ?? '')], [3, 5, 'NNN']],
      };
    case 'w':
      return {
        title: 'w: wind shift, X + 320 x Y (00/ is -1)',
        fields: [[0, 0, 'w'], [2, 4, 'X'], [6, 8, 'Y']],
      };
    case 'm':
      return { title: 'm: 1 DOT (dots drawn), 2 POLYGONS', fields: [[0, 0, 'm'], [2, 2, 'M']] };
    case 'o':
      if (kind === 's') {
        return { title: 'os: number of objects', fields: [[0, 1, 'os'], [3, 3, 'N']] };
      }
      if (kind === 'l') {
        return {
          title: 'ol: frames object N is shown',
          fields: [[0, 1, 'ol'], [3, 3, 'N'], [6, 8, 'DDD']],
        };
      }
      if (kind === 'd') {
        return {
          title: 'od: the next 25 lines are the picture of object N',
          fields: [[0, 1, 'od'], [3, 3, 'N']],
        };
      }
      return { title: 'o: ignored (use os, ol or od)', fields: [[0, 1, 'o?']] };
    case 't':
      return {
        title: 'ts: X or Y skew in tenths',
        fields: [[0, 1, 'ts'], [2, 2, 'A'], [4, 5, 'NN']],
      };
    case 'z':
      return { title: 'z: morph periods', fields: [[0, 0, 'z'], [2, 3, 'NN']] };
    case 'p':
      return {
        title: 'p: palette ramp from entry FFF to LLL, colours 00..63',
        fields: [
          [0, 0, 'p'], [1, 3, 'FFF'], [5, 7, 'LLL'],
          [10, 11, 'R0'], [13, 14, 'R1'], [16, 17, 'G0'], [19, 20, 'G1'], [22, 23, 'B0'], [25, 26, 'B1'],
        ],
      };
    default:
      return { title: 'comment (no command letter in column 1)', fields: [] };
  }
}

// For each line, null or { object, row } when it is a picture row.
export function pictureRows(lines) {
  const rows = new Array(lines.length).fill(null);
  let dotMode = false;
  for (let i = 0; i < lines.length; i += 1) {
    const line = lines[i];
    if (line[0] === 'm') dotMode = line[2] === '1';
    if (line[0] === 'o' && line[1] === 'd' && dotMode) {
      const object = line[3] ?? '?';
      for (let r = 1; r <= kPictureRows && i + r < lines.length; r += 1) {
        rows[i + r] = { object, row: r - 1 };
      }
      i += kPictureRows;
    }
  }
  return rows;
}
