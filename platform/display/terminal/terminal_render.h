// The terminal picture as pure functions: fitting 320 x 200 into a terminal of a given size,
// turning video memory into half-block cells, and writing only the cells that changed.
// terminal_display.cpp owns the terminal itself; everything here works on plain buffers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/colour.h"

// Terminals larger than this are drawn as if they had this size (the picture is centred in
// the top-left part), which keeps the cell buffers small whatever the terminal reports.
inline constexpr int kTerminalMaxColumns = 1024;
inline constexpr int kTerminalMaxRows = 512;

// Where the picture stands in the terminal, in cells. A cell shows two pixels stacked (the
// upper half block), and a cell is about twice as tall as wide, so each half-block pixel is
// square and a 4:3 picture of W cells needs W * 3 / 4 pixel rows, W * 3 / 8 cell rows.
struct TerminalLayout {
    int columns = 0;  // the terminal's size, clamped to the maxima above
    int rows = 0;
    int pictureColumn = 0;  // first cell of the picture, counted from 0
    int pictureRow = 0;
    int pictureColumns = 0;  // 0 when the terminal has no room at all
    int pictureRows = 0;
};

TerminalLayout fitTerminalPicture(int columns, int rows);

// One cell's two colours as 0xRRGGBB: the top pixel (drawn as the foreground of U+2580) and
// the bottom pixel (the background).
struct TerminalCell {
    std::uint32_t top = 0;
    std::uint32_t bottom = 0;
    bool operator==(const TerminalCell&) const = default;
};

// Fills cells (layout.columns * layout.rows, row by row) from the 320 x 200 video memory:
// each half-block pixel is the average of the screen pixels it covers; black around the
// picture.
// argb is the colour table as buildArgbTable gives it.
void renderTerminalCells(const std::uint8_t* video, const std::uint32_t (&argb)[256],
                         const TerminalLayout& layout, std::vector<TerminalCell>& cells);

// How the terminal is told a colour: 24-bit values, the 256-colour palette (the 6 x 6 x 6
// cube and the grey ramp), or the 16 plain colours that every colour terminal has.
enum class TerminalColours { direct, palette256, basic16 };

// The colours to use, from the environment's COLORTERM and TERM (either may be null):
// 24-bit when COLORTERM says truecolor or 24bit, the 16 plain colours on a TERM that has
// no colours of its own (unset, empty, dumb, or a vt100-style name), else 256 colours.
TerminalColours terminalColoursFor(const char* colorTerm, const char* term);

// The palette index nearest to a 0xRRGGBB colour (squared distance), among the 256-colour
// palette's cube and greys (16..255), or among the 16 plain colours (as xterm shows them).
std::uint8_t nearestPalette256(std::uint32_t rgb);
std::uint8_t nearestBasic16(std::uint32_t rgb);

// For the palette modes: replaces both colours of every cell by their palette index.
void quantiseTerminalCells(std::vector<TerminalCell>& cells, TerminalColours colours);

// What makes a cell worth writing. With a threshold, a cell whose colours moved by at most
// that much on every channel since it was written is left as it stands, unless it is the
// same as in the last frame given (lastCells): a cell that stops changing is always
// written exactly, so the picture converges to the true one wherever it stands still.
struct TerminalWriteRules {
    TerminalColours colours = TerminalColours::direct;
    int threshold = 0;  // per 8-bit channel; 0: every change is written
};

// Appends to out the escape sequences and characters that turn the screen showing previous
// into one showing cells (both layout.columns * layout.rows), and makes previous equal to
// cells. Unchanged cells cost nothing; a colour already set is not set again. The colour
// state of the terminal is taken as unknown at the start, so each call stands alone.
void writeChangedCells(const std::vector<TerminalCell>& cells, const TerminalLayout& layout,
                       std::vector<TerminalCell>& previous, std::string& out);
// The same with rules; previous holds what the terminal shows (which may differ from the
// cells by the threshold) and lastCells the cells of the last call, which it becomes.
void writeChangedCells(const std::vector<TerminalCell>& cells, const TerminalLayout& layout,
                       std::vector<TerminalCell>& previous, std::vector<TerminalCell>& lastCells,
                       const TerminalWriteRules& rules, std::string& out);

// A cell value that no rendered cell has, so that a previous frame full of it makes every
// cell count as changed.
inline constexpr TerminalCell kTerminalCellUnknown{0xff000000u, 0xff000000u};
