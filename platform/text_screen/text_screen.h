// The 80 x 25 text screen of video mode 0x03, as the console writes into it: each byte is
// a character of code page 437 at the cursor, which moves on as the PC's teletype output
// moved it. The window shows this screen; the terminal gets the console's bytes instead.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kTextScreenColumns = 80;
inline constexpr int kTextScreenRows = 25;

struct TextScreen {
    std::uint8_t cells[kTextScreenRows][kTextScreenColumns] = {};  // 0: blank
    int column = 0;                                                // the cursor, counted from 0
    int row = 0;
    std::uint64_t changes = 0;  // counts every change of the cells, for redrawing on change
};

// Blank screen, cursor at the top left (a mode switch).
void textScreenClear(TextScreen& screen);
// Writes bytes at the cursor: a line feed goes to the start of the next row (the console
// writes it as carriage return and line feed), a carriage return to the start of the row,
// a backspace one column back, a bell is not shown; every other byte is a character. After
// the last column the text goes on in the next row; below the last row the screen scrolls.
void textScreenWrite(TextScreen& screen, const char* bytes, std::size_t count);
// Column and row counted from 1; a position off the screen is ignored.
void textScreenSetCursor(TextScreen& screen, int column, int row);
