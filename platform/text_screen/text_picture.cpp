// The text screen drawn in the font; see text_picture.h.
#include "platform/text_screen/text_picture.h"

#include <algorithm>

// Paints the whole picture in the background colour, then sets just the lit pixels of each cell's
// glyph. The cells are bytes that index the font's 256 glyphs directly, so no character needs a
// range check.
void drawTextPicture(const TextScreen& screen, const ConsoleFont* font, std::uint32_t* pixels) {
    std::fill(pixels, pixels + kTextPictureWidth * kTextPictureHeight, kTextBackground);
    if (font == nullptr) return;
    for (int row = 0; row < kTextScreenRows; ++row) {
        for (int column = 0; column < kTextScreenColumns; ++column) {
            const std::uint8_t character = screen.cells[row][column];
            const bool joins = character >= 0xC0 && character <= 0xDF;
            for (int y = 0; y < font->height; ++y) {
                const std::uint8_t bits = font->glyphs[character][y];
                if (bits == 0) continue;
                std::uint32_t* out = pixels + (row * kTextCellHeight + y) * kTextPictureWidth +
                                     column * kTextCellWidth;
                for (int x = 0; x < font->width; ++x) {
                    if ((bits & (0x80 >> x)) != 0) out[x] = kTextForeground;
                }
                // Bit 0 is the eighth column only in a font 8 pixels wide; out[8] is the ninth
                // column, still inside the cell.
                if (joins && font->width == 8 && (bits & 1) != 0) out[8] = kTextForeground;
            }
        }
    }
}
