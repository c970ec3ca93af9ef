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

// Appends to out the escape sequences and characters that turn the screen showing previous
// into one showing cells (both layout.columns * layout.rows), and makes previous equal to
// cells. Unchanged cells cost nothing; a colour already set is not set again. The colour
// state of the terminal is taken as unknown at the start, so each call stands alone.
void writeChangedCells(const std::vector<TerminalCell>& cells, const TerminalLayout& layout,
                       std::vector<TerminalCell>& previous, std::string& out);

// A cell value that no rendered cell has, so that a previous frame full of it makes every
// cell count as changed.
inline constexpr TerminalCell kTerminalCellUnknown{0xff000000u, 0xff000000u};
