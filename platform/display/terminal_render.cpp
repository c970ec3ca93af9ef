// Fitting, sampling and the changed-cell writer of the terminal picture.
#include "platform/display/terminal_render.h"

#include <algorithm>

namespace {

// Source picture size in pixels; renderTerminalCells also uses the width as the stride from one
// line of video to the next.
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
// The picture's shape on the original monitor, 4 wide to 3 tall, in square pixels.
constexpr int kAspectWidth = 4;
constexpr int kAspectHeight = 3;
constexpr int kPixelRowsPerCell = 2;

constexpr char kUpperHalfBlock[] = "\xe2\x96\x80";  // U+2580 in UTF-8

// Digits come out lowest first, so they are buffered and then appended in reverse. Ten places hold
// the largest 32-bit value, and the do loop makes 0 give "0" instead of nothing.
void appendDecimal(std::string& out, unsigned value) {
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) out.push_back(digits[--count]);
}

void appendRgb(std::string& out, std::uint32_t rgb) {
    appendDecimal(out, (rgb >> 16) & 0xff);
    out.push_back(';');
    appendDecimal(out, (rgb >> 8) & 0xff);
    out.push_back(';');
    appendDecimal(out, rgb & 0xff);
}

// The source span [first, end) that output sample index of count covers along a side of
// length size; never empty, so enlarging repeats pixels.
void sourceSpan(int index, int count, int size, int& first, int& end) {
    // Shrinking 320 pixels to 80 samples, index 1 covers [4, 8), and neighbouring spans meet
    // without gap or overlap. Enlarging to 640, indexes 0 and 1 both give [0, 1). With index below
    // count, end never passes size.
    first = index * size / count;
    end = std::max(first + 1, (index + 1) * size / count);
}

}  // namespace

TerminalLayout fitTerminalPicture(int columns, int rows) {
    TerminalLayout layout;
    layout.columns = std::clamp(columns, 0, kTerminalMaxColumns);
    layout.rows = std::clamp(rows, 0, kTerminalMaxRows);
    // The picture fields stay 0 here, which renderTerminalCells takes as nothing to draw.
    if (layout.columns == 0 || layout.rows == 0) return layout;

    // Widest picture whose 4:3 height fits: cell rows = columns * 3 / 8.
    const int cellsPerAspect = kAspectWidth * kPixelRowsPerCell;  // 8 columns per 3 rows
    // For 80 x 25, 25 * 8 / 3 gives 66 columns, so height is the limit.
    int width = std::min(layout.columns, layout.rows * cellsPerAspect / kAspectHeight);
    width = std::max(width, 1);
    // Rounds width * 3 / 8 to the nearest row: 66 columns give 404 / 16 = 25. One column would
    // round to 0, so the clamp below keeps at least one row.
    int height = (width * kAspectHeight * 2 + cellsPerAspect) / (2 * cellsPerAspect);
    height = std::clamp(height, 1, layout.rows);

    layout.pictureColumns = width;
    layout.pictureRows = height;
    // Halving rounds down, so an odd spare column or row falls to the right or bottom.
    layout.pictureColumn = (layout.columns - width) / 2;
    layout.pictureRow = (layout.rows - height) / 2;
    return layout;
}

void renderTerminalCells(const std::uint8_t* video, const std::uint32_t (&argb)[256],
                         const TerminalLayout& layout, std::vector<TerminalCell>& cells) {
    // Resets every cell to black, so the borders need no drawing and nothing of an earlier frame
    // or size survives.
    cells.assign(static_cast<std::size_t>(layout.columns) * layout.rows, TerminalCell{});
    if (layout.pictureColumns == 0 || layout.pictureRows == 0) return;

    const int pixelRows = layout.pictureRows * kPixelRowsPerCell;
    for (int pixelRow = 0; pixelRow < pixelRows; ++pixelRow) {
        int yFirst = 0;
        int yEnd = 0;
        sourceSpan(pixelRow, pixelRows, kScreenHeight, yFirst, yEnd);
        // Two successive pixel rows share a cell row: pixel rows 4 and 5 are the top and bottom of
        // picture row 2.
        const int cellRow = layout.pictureRow + pixelRow / kPixelRowsPerCell;
        TerminalCell* row = cells.data() + static_cast<std::size_t>(cellRow) * layout.columns +
                            layout.pictureColumn;
        for (int column = 0; column < layout.pictureColumns; ++column) {
            int xFirst = 0;
            int xEnd = 0;
            sourceSpan(column, layout.pictureColumns, kScreenWidth, xFirst, xEnd);
            std::uint32_t red = 0;
            std::uint32_t green = 0;
            std::uint32_t blue = 0;
            // Sums cannot overflow: even all 64000 pixels at 255 total 16320000.
            for (int y = yFirst; y < yEnd; ++y) {
                const std::uint8_t* source = video + y * kScreenWidth;
                for (int x = xFirst; x < xEnd; ++x) {
                    const std::uint32_t colour = argb[source[x]];
                    red += (colour >> 16) & 0xff;
                    green += (colour >> 8) & 0xff;
                    blue += colour & 0xff;
                }
            }
            const std::uint32_t area =
                static_cast<std::uint32_t>((yEnd - yFirst) * (xEnd - xFirst));
            // Adding half the area rounds to nearest: a sum of 10 over 4 pixels gives 3. Each
            // average is at most 255, so channels don't spill into each other and the top byte
            // stays 0, which keeps a rendered cell distinct from kTerminalCellUnknown.
            const std::uint32_t rgb = ((red + area / 2) / area) << 16 |
                                      ((green + area / 2) / area) << 8 | ((blue + area / 2) / area);
            if (pixelRow % kPixelRowsPerCell == 0) {
                row[column].top = rgb;
            } else {
                row[column].bottom = rgb;
            }
        }
    }
}

void writeChangedCells(const std::vector<TerminalCell>& cells, const TerminalLayout& layout,
                       std::vector<TerminalCell>& previous, std::string& out) {
    const std::size_t count = static_cast<std::size_t>(layout.columns) * layout.rows;
    if (cells.size() < count) return;
    // A previous frame of another size can't be compared cell by cell, so everything is redrawn.
    if (previous.size() != count) previous.assign(count, kTerminalCellUnknown);

    // What the terminal holds now; unknown until this call sets it.
    bool foregroundKnown = false;
    bool backgroundKnown = false;
    std::uint32_t foreground = 0;
    std::uint32_t background = 0;
    int cursorRow = -1;  // -1: unknown
    int cursorColumn = -1;

    for (int row = 0; row < layout.rows; ++row) {
        for (int column = 0; column < layout.columns; ++column) {
            const std::size_t index = static_cast<std::size_t>(row) * layout.columns + column;
            const TerminalCell cell = cells[index];
            if (cell == previous[index]) continue;
            // Recorded before the bytes reach the terminal, so a caller whose write fails must
            // reset previous, as terminalDisplayPresent does.
            previous[index] = cell;

            // Ahead on the same row, a relative move is enough: from column 5 to 9 it is
            // "\x1b[4C", and to 6 just "\x1b[C", as the count defaults to 1. A cell right at the
            // cursor needs no move.
            if (cursorRow == row && cursorColumn >= 0 && column > cursorColumn) {
                out += "\x1b[";
                if (column - cursorColumn > 1) appendDecimal(out, column - cursorColumn);
                out += 'C';
            } else if (cursorRow != row || cursorColumn != column) {
                // Absolute positions count from 1 and an omitted column means 1: row 2, column 0
                // becomes "\x1b[3H".
                out += "\x1b[";
                appendDecimal(out, row + 1);
                if (column > 0) {
                    out += ';';
                    appendDecimal(out, column + 1);
                }
                out += 'H';
            }

            // A cell of one colour is a space on its background; fewer bytes, same look.
            const bool solid = cell.top == cell.bottom;
            // A space shows no foreground, so a solid cell leaves the tracked foreground alone and
            // a later half block can still reuse it.
            const bool setForeground = !solid && (!foregroundKnown || foreground != cell.top);
            const bool setBackground = !backgroundKnown || background != cell.bottom;
            if (setForeground || setBackground) {
                out += "\x1b[";
                if (setForeground) {
                    out += "38;2;";
                    appendRgb(out, cell.top);
                    foreground = cell.top;
                    foregroundKnown = true;
                }
                if (setBackground) {
                    // When both colours change they share one sequence, so the second part starts
                    // with a separator instead of a new escape.
                    out += setForeground ? ";48;2;" : "48;2;";
                    appendRgb(out, cell.bottom);
                    background = cell.bottom;
                    backgroundKnown = true;
                }
                out += 'm';
            }
            out += solid ? " " : kUpperHalfBlock;

            cursorRow = row;
            cursorColumn = column + 1;
            // After the last column the cursor waits to wrap: its place is not certain.
            if (cursorColumn >= layout.columns) cursorRow = cursorColumn = -1;
        }
    }
}
