// Fitting, sampling and the changed-cell writer of the terminal picture.
#include "platform/display/terminal/terminal_render.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
// The picture's shape on the original monitor, 4 wide to 3 tall, in square pixels.
constexpr int kAspectWidth = 4;
constexpr int kAspectHeight = 3;
constexpr int kPixelRowsPerCell = 2;

constexpr char kUpperHalfBlock[] = "\xe2\x96\x80";  // U+2580 in UTF-8

// Digits come out lowest first, so they are collected in a buffer and copied back in reverse. Ten
// places hold the largest 32-bit value, 4294967295, and the do-while makes 0 give "0" instead of
// nothing.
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

// The parameters of one colour of a cell: foreground or background, in the terminal's way.
void appendColour(std::string& out, bool foreground, std::uint32_t colour, TerminalColours mode) {
    // What colour means depends on the mode: a packed 0xRRGGBB in direct, but a palette index in
    // the other two, so there the cells must have gone through quantiseTerminalCells first.
    switch (mode) {
        case TerminalColours::direct:
            out += foreground ? "38;2;" : "48;2;";
            appendRgb(out, colour);
            return;
        case TerminalColours::palette256:
            out += foreground ? "38;5;" : "48;5;";
            appendDecimal(out, colour);
            return;
        case TerminalColours::basic16: {
            // Indexes 0..7 map to 30..37 or 40..47 and the bright 8..15 to 90..97 or 100..107;
            // index 12 as a background gives 100 + 4 = 104.
            const unsigned base = colour < 8 ? (foreground ? 30 : 40) : (foreground ? 90 : 100);
            appendDecimal(out, base + colour % 8);
            return;
        }
    }
}

// The largest difference on a single channel, not a sum, to match a threshold that is given per
// channel. Bits above the low 24 are ignored, and the result means nothing for palette indexes.
int channelDistance(std::uint32_t a, std::uint32_t b) {
    int largest = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int difference =
            static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
        largest = std::max(largest, difference < 0 ? -difference : difference);
    }
    return largest;
}

bool withinThreshold(const TerminalCell& a, const TerminalCell& b, int threshold) {
    // The unknown marker differs from black only in its top byte, which channelDistance ignores.
    // Without this test a black cell would count as close to an unknown one and could be left
    // undrawn.
    if (a == kTerminalCellUnknown || b == kTerminalCellUnknown) return false;
    return channelDistance(a.top, b.top) <= threshold &&
           channelDistance(a.bottom, b.bottom) <= threshold;
}

int squaredDistance(std::uint32_t a, std::uint32_t b) {
    int sum = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int difference =
            static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
        sum += difference * difference;
    }
    return sum;
}

constexpr std::uint32_t rgbOf(unsigned red, unsigned green, unsigned blue) {
    return red << 16 | green << 8 | blue;
}

// The 16 plain colours as xterm shows them by default.
constexpr std::uint32_t kBasic16[16] = {
    rgbOf(0, 0, 0),       rgbOf(205, 0, 0),   rgbOf(0, 205, 0),   rgbOf(205, 205, 0),
    rgbOf(0, 0, 238),     rgbOf(205, 0, 205), rgbOf(0, 205, 205), rgbOf(229, 229, 229),
    rgbOf(127, 127, 127), rgbOf(255, 0, 0),   rgbOf(0, 255, 0),   rgbOf(255, 255, 0),
    rgbOf(92, 92, 255),   rgbOf(255, 0, 255), rgbOf(0, 255, 255), rgbOf(255, 255, 255)};

// The levels of the 256-colour cube along each axis.
constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

int nearestCubeStep(int value) {
    int best = 0;
    for (int i = 1; i < 6; ++i) {
        // The strict comparison keeps the lower level on a tie: 115 is 20 away from both 95 and
        // 135 and gives 95.
        if (std::abs(kCubeLevels[i] - value) < std::abs(kCubeLevels[best] - value)) best = i;
    }
    return best;
}

bool startsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The source span [first, end) that output sample index of count covers along a side of
// length size; never empty, so enlarging repeats pixels.
void sourceSpan(int index, int count, int size, int& first, int& end) {
    first = index * size / count;
    // When shrinking, one span ends where the next begins, so each source pixel is counted once:
    // 320 pixels over 80 samples give [4, 8) for index 1. When enlarging to 640, indexes 2 and 3
    // both give [1, 2). For index below count, end never passes size.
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
    // Whichever side is tighter decides. 80 x 24 gives min(80, 24 * 8 / 3) = 64 columns, while 80
    // x 50 keeps all 80.
    int width = std::min(layout.columns, layout.rows * cellsPerAspect / kAspectHeight);
    width = std::max(width, 1);
    // This is width * 3 / 8 rounded to nearest, with both parts doubled to stay in integers: 64
    // gives 392 / 16 = 24. A width of 1 gives 0, which the clamp below raises to one row.
    int height = (width * kAspectHeight * 2 + cellsPerAspect) / (2 * cellsPerAspect);
    height = std::clamp(height, 1, layout.rows);

    layout.pictureColumns = width;
    layout.pictureRows = height;
    // When the spare space is odd, the division leaves the extra cell on the right or at the
    // bottom.
    layout.pictureColumn = (layout.columns - width) / 2;
    layout.pictureRow = (layout.rows - height) / 2;
    return layout;
}

void renderTerminalCells(const std::uint8_t* video, const std::uint32_t (&argb)[256],
                         const TerminalLayout& layout, std::vector<TerminalCell>& cells) {
    // Every cell is reset to black first, so the margins need no drawing of their own and nothing
    // remains from an earlier frame or layout.
    cells.assign(static_cast<std::size_t>(layout.columns) * layout.rows, TerminalCell{});
    if (layout.pictureColumns == 0 || layout.pictureRows == 0) return;

    const int pixelRows = layout.pictureRows * kPixelRowsPerCell;
    for (int pixelRow = 0; pixelRow < pixelRows; ++pixelRow) {
        int yFirst = 0;
        int yEnd = 0;
        sourceSpan(pixelRow, pixelRows, kScreenHeight, yFirst, yEnd);
        // Pixel rows 2n and 2n + 1 land in the same cell row, the even one as its top half and the
        // odd one as its bottom half.
        const int cellRow = layout.pictureRow + pixelRow / kPixelRowsPerCell;
        TerminalCell* row = cells.data() + static_cast<std::size_t>(cellRow) * layout.columns +
                            layout.pictureColumn;
        for (int column = 0; column < layout.pictureColumns; ++column) {
            int xFirst = 0;
            int xEnd = 0;
            sourceSpan(column, layout.pictureColumns, kScreenWidth, xFirst, xEnd);
            // Even one sample covering the whole screen sums to 320 * 200 * 255 = 16320000 per
            // channel, well within 32 bits.
            std::uint32_t red = 0;
            std::uint32_t green = 0;
            std::uint32_t blue = 0;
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
            // Adding half the area rounds to nearest: a sum of 10 over 4 pixels gives 12 / 4 = 3.
            // The area is at least 1 because spans are never empty. The top byte stays 0, so a
            // rendered cell can never equal kTerminalCellUnknown.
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

TerminalColours terminalColoursFor(const char* colorTerm, const char* term) {
    // COLORTERM is asked first and wins whatever TERM says, even "dumb".
    if (colorTerm != nullptr && (std::strstr(colorTerm, "truecolor") != nullptr ||
                                 std::strstr(colorTerm, "24bit") != nullptr)) {
        return TerminalColours::direct;
    }
    if (term == nullptr || term[0] == '\0' || std::strcmp(term, "dumb") == 0 ||
        startsWith(term, "vt") || std::strcmp(term, "ansi") == 0) {
        return TerminalColours::basic16;
    }
    return TerminalColours::palette256;
}

std::uint8_t nearestPalette256(std::uint32_t rgb) {
    const int red = static_cast<int>((rgb >> 16) & 0xff);
    const int green = static_cast<int>((rgb >> 8) & 0xff);
    const int blue = static_cast<int>(rgb & 0xff);
    // Squared distance adds up channel by channel, so the nearest level on each axis separately
    // gives the nearest colour of the whole cube.
    const int r = nearestCubeStep(red);
    const int g = nearestCubeStep(green);
    const int b = nearestCubeStep(blue);
    const std::uint32_t cube =
        rgbOf(static_cast<unsigned>(kCubeLevels[r]), static_cast<unsigned>(kCubeLevels[g]),
              static_cast<unsigned>(kCubeLevels[b]));
    // Greys 232..255 are 8, 18, ..., 238.
    const int average = (red + green + blue) / 3;
    // Rounds to the nearest grey: an average of 128 gives 125 / 10 = 12, which is level 128. The
    // clamp matters at the bright end, where 255 would give step 25 and is held at 23, level 238.
    const int greyStep = std::clamp((average - 8 + 5) / 10, 0, 23);
    const unsigned greyLevel = static_cast<unsigned>(8 + 10 * greyStep);
    const std::uint32_t grey = rgbOf(greyLevel, greyLevel, greyLevel);
    // On a tie the cube wins. Pure black stays with the cube's exact 0, since the darkest grey is
    // 8.
    if (squaredDistance(rgb, grey) < squaredDistance(rgb, cube)) {
        return static_cast<std::uint8_t>(232 + greyStep);
    }
    // Red is the slowest axis and blue the fastest; 0xff0000 has steps 5, 0, 0 and gives 16 + 180
    // = 196.
    return static_cast<std::uint8_t>(16 + 36 * r + 6 * g + b);
}

std::uint8_t nearestBasic16(std::uint32_t rgb) {
    int best = 0;
    for (int i = 1; i < 16; ++i) {
        if (squaredDistance(rgb, kBasic16[i]) < squaredDistance(rgb, kBasic16[best])) best = i;
    }
    return static_cast<std::uint8_t>(best);
}

// The indexes overwrite the colours in place, so each rendered frame may pass through here only
// once: a second pass would read the indexes as very dark blues.
void quantiseTerminalCells(std::vector<TerminalCell>& cells, TerminalColours colours) {
    if (colours == TerminalColours::direct) return;
    std::uint8_t (*nearest)(std::uint32_t) =
        colours == TerminalColours::palette256 ? nearestPalette256 : nearestBasic16;
    // A frame holds far fewer colours than cells: each answer is remembered in a small
    // table indexed by a hash of the colour (a colour that no cell has marks a free slot).
    struct Remembered {
        std::uint32_t rgb;
        std::uint8_t index;
    };
    constexpr std::size_t kSlots = 4096;
    // The table outlives the call, so later frames reuse its answers. Calls share it without a
    // lock and must therefore not run at the same time on several threads.
    static Remembered remembered[kSlots];
    static TerminalColours rememberedFor = TerminalColours::direct;
    // An index is valid for one palette only, so a change of mode empties the table. The first
    // call also comes through here, as direct has already returned; otherwise the zeroed slots
    // would claim that black has index 0, where nearestPalette256 gives 16.
    if (rememberedFor != colours) {
        for (Remembered& slot : remembered) slot = {0xffffffffu, 0};
        rememberedFor = colours;
    }
    for (TerminalCell& cell : cells) {
        for (std::uint32_t* colour : {&cell.top, &cell.bottom}) {
            // The product wraps at 32 bits and the shift keeps its top 12, giving 0..4095. The
            // shift and kSlots must change together.
            Remembered& slot = remembered[(*colour * 2654435761u) >> 20];
            // The full colour is compared, so two colours sharing a slot only evict each other and
            // cost a new search, never a wrong index.
            if (slot.rgb != *colour) slot = {*colour, nearest(*colour)};
            *colour = slot.index;
        }
    }
}

void writeChangedCells(const std::vector<TerminalCell>& cells, const TerminalLayout& layout,
                       std::vector<TerminalCell>& previous, std::string& out) {
    std::vector<TerminalCell> noLastCells;
    // The default rules have threshold 0, so the empty lastCells is neither read nor filled.
    writeChangedCells(cells, layout, previous, noLastCells, TerminalWriteRules{}, out);
}

void writeChangedCells(const std::vector<TerminalCell>& cells, const TerminalLayout& layout,
                       std::vector<TerminalCell>& previous, std::vector<TerminalCell>& lastCells,
                       const TerminalWriteRules& rules, std::string& out) {
    const std::size_t count = static_cast<std::size_t>(layout.columns) * layout.rows;
    if (cells.size() < count) return;
    // A different cell count makes every cell unknown, which forces a full redraw.
    if (previous.size() != count) previous.assign(count, kTerminalCellUnknown);
    // Thresholds apply to direct colours alone, since neighbouring palette indexes can be quite
    // different colours.
    const bool thresholded = rules.threshold > 0 && rules.colours == TerminalColours::direct;
    const bool haveLastCells = thresholded && lastCells.size() == count;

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
            // With threshold 4, a channel going from 100 to 103 is held back; if the next frame
            // has 103 again, the cell equals lastCells and is written.
            if (thresholded && withinThreshold(cell, previous[index], rules.threshold) &&
                !(haveLastCells && lastCells[index] == cell)) {
                continue;
            }
            // Updated only for written cells. Held-back ones keep the old value, so a slow drift
            // adds up until it passes the threshold.
            previous[index] = cell;

            // Skipped cells in the same row are stepped over without being touched. After writing
            // column 5 the cursor is at 6, so reaching column 9 takes ESC[3C; a step of one needs
            // no number. If the cursor is already in place, neither branch sends anything.
            if (cursorRow == row && cursorColumn >= 0 && column > cursorColumn) {
                out += "\x1b[";
                if (column - cursorColumn > 1) appendDecimal(out, column - cursorColumn);
                out += 'C';
            } else if (cursorRow != row || cursorColumn != column) {
                out += "\x1b[";
                // Terminal positions count from 1 and a missing column means 1, so row 4, column 0
                // is sent as ESC[5H.
                appendDecimal(out, row + 1);
                if (column > 0) {
                    out += ';';
                    appendDecimal(out, column + 1);
                }
                out += 'H';
            }

            // A cell of one colour is a space on its background; fewer bytes, same look.
            const bool solid = cell.top == cell.bottom;
            // A solid cell leaves the foreground alone, so the remembered one stays true for the
            // next half block.
            const bool setForeground = !solid && (!foregroundKnown || foreground != cell.top);
            const bool setBackground = !backgroundKnown || background != cell.bottom;
            if (setForeground || setBackground) {
                out += "\x1b[";
                if (setForeground) {
                    appendColour(out, true, cell.top, rules.colours);
                    foreground = cell.top;
                    foregroundKnown = true;
                }
                if (setBackground) {
                    if (setForeground) out += ';';
                    appendColour(out, false, cell.bottom, rules.colours);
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
    if (thresholded)
        lastCells.assign(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(count));
}
