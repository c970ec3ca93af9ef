// The text screen as the VGA showed it: 80 x 25 cells of 9 x 16 pixels, 720 x 400 in all,
// light grey characters on black. The ninth column of a cell is blank, except for the line
// drawing characters C0 to DF, whose eighth column is repeated there so that their lines
// join, as the VGA did.
#pragma once

#include <cstdint>

#include "platform/text_screen/console_font.h"
#include "platform/text_screen/text_screen.h"

inline constexpr int kTextCellWidth = 9;
inline constexpr int kTextCellHeight = 16;
inline constexpr int kTextPictureWidth = kTextScreenColumns * kTextCellWidth;  // 720
inline constexpr int kTextPictureHeight = kTextScreenRows * kTextCellHeight;   // 400
inline constexpr std::uint32_t kTextForeground = 0xFFAAAAAAu;                  // attribute 07
inline constexpr std::uint32_t kTextBackground = 0xFF000000u;

// Draws the screen into pixels (kTextPictureWidth x kTextPictureHeight, 0xAARRGGBB). A
// font shorter than 16 rows stands at the top of each cell; without a font (nullptr)
// the screen is black.
void drawTextPicture(const TextScreen& screen, const ConsoleFont* font, std::uint32_t* pixels);
