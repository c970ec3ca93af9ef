// Drawings made into object pictures: a drawing given the way it should look on the screen
// (a text drawing, or an image scaled down to fit) becomes the od block that the show reads.
// The show reads a picture transposed: picture row r runs across the screen (its x) and
// picture column c runs down it (its y), so the block holds the drawing's column x as row x.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kPictureSide = 25;

// Dots as they should appear on the screen: dots[y * width + x], the top row first.
struct DrawingGrid {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> dots;  // 1: a dot
    bool at(int x, int y) const { return dots[static_cast<std::size_t>(y) * width + x] != 0; }
};

// A text drawing: any character but a blank (space, tab, control character) is a dot, a tab
// advances to the next multiple of 8 columns, a UTF-8 character takes one column. Blank
// lines after the last dot do not count. False, with error saying why, when the drawing has
// no dot or is larger than 25 x 25.
bool textDrawing(std::string_view text, DrawingGrid& grid, std::string& error);

// An image of grey values (alpha may be nullptr: fully opaque) scaled down to fit 25 x 25
// by area averaging, keeping its shape; a cell is a dot when at least half of it is ink.
// Ink is the shade that covers less of the image (dark on light, or light on dark); in an
// image with transparency, the opaque part. invert swaps ink and background.
// When ink is given it is told which part became the ink and how much of the image it
// covers (0..1, weighted as the cells are).
enum class InkShade { dark, light, opaque, transparent };
struct DrawingInk {
    InkShade shade = InkShade::dark;
    double coverage = 0;
};
DrawingGrid imageDrawing(int width, int height, const std::uint8_t* grey, const std::uint8_t* alpha,
                         bool invert, DrawingInk* ink = nullptr);

int countDots(const DrawingGrid& grid);
// Keeps keep of the dots, spread evenly over them in reading order (top row first).
void thinDots(DrawingGrid& grid, int keep);

// The od block: "od N", then the 25 rows, each a margin character, the 25 picture columns
// ('.' for a dot) and a closing margin character. A drawing smaller than 25 x 25 is centred.
std::string pictureBlock(int objectNumber, const DrawingGrid& grid);
