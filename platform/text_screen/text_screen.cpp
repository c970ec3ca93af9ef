// The text screen's cells and cursor; see text_screen.h.
#include "platform/text_screen/text_screen.h"

#include <cstring>

namespace {

// Keeps a grid of character bytes and the cursor that console output moves over it.
// textScreenWrite takes the bytes one by one and moves down through nextRow, which scrolls instead
// when the cursor is in the bottom row. The column may rest at 80, one past the last cell, after a
// row is filled. Moving the cursor alone does not raise changes.
void scrollUp(TextScreen& screen) {
    // The two ranges overlap, so memcpy would not do here.
    std::memmove(screen.cells[0], screen.cells[1], sizeof screen.cells - sizeof screen.cells[0]);
    std::memset(screen.cells[kTextScreenRows - 1], 0, sizeof screen.cells[0]);
    ++screen.changes;
}

void nextRow(TextScreen& screen) {
    screen.column = 0;
    if (screen.row + 1 < kTextScreenRows) {
        ++screen.row;
    } else {
        scrollUp(screen);
    }
}

}  // namespace

void textScreenClear(TextScreen& screen) {
    std::memset(screen.cells, 0, sizeof screen.cells);
    screen.column = 0;
    screen.row = 0;
    ++screen.changes;
}

void textScreenWrite(TextScreen& screen, const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const auto byte = static_cast<std::uint8_t>(bytes[i]);
        switch (byte) {
            case '\n':
                nextRow(screen);
                break;
            case '\r':
                screen.column = 0;
                break;
            case '\b':
                if (screen.column > 0) --screen.column;
                break;
            case '\a':
                break;
            default:
                // Wrapping waits for the next character, so a line feed after exactly 80
                // characters moves down one row, not two.
                if (screen.column == kTextScreenColumns) nextRow(screen);
                screen.cells[screen.row][screen.column] = byte;
                ++screen.column;
                ++screen.changes;
                break;
        }
    }
}

void textScreenSetCursor(TextScreen& screen, int column, int row) {
    if (column < 1 || column > kTextScreenColumns || row < 1 || row > kTextScreenRows) return;
    screen.column = column - 1;
    screen.row = row - 1;
}
