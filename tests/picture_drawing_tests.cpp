// Drawings into od blocks: text drawings read as drawn, images scaled down by area, the
// dots chosen by shade, thinning, and the block that the show's own picture reader turns
// back into the drawing, upright.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring/picture_drawing.h"
#include "script_test_support.h"

namespace {

// The drawing as rows of 'X' and '.', for comparisons that show the picture.
std::string rowsOf(const DrawingGrid& grid) {
    std::string text;
    for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) text += grid.at(x, y) ? 'X' : '.';
        text += '\n';
    }
    return text;
}

DrawingGrid text(const std::string& drawing) {
    DrawingGrid grid;
    std::string error;
    EXPECT_TRUE(textDrawing(drawing, grid, error)) << error;
    return grid;
}

TEST(TextDrawing, ReadAsDrawn) {
    struct Case {
        const char* drawing;
        const char* rows;
    } cases[] = {
        {"#  #\n####\n", "X..X\nXXXX\n"},
        // Blank lines after the last dot and blanks after a row's last dot do not count;
        // blank lines and columns before the first dot do.
        {"\n  o   \n\n\n   \n", "...\n..X\n"},
        {"a\r\nb\r\n", "X\nX\n"},                  // carriage returns dropped
        {"\tx\n", "........X\n"},                  // a tab to column 8
        {"\xe2\x97\x8f \xe2\x97\x8f\n", "X.X\n"},  // one column per UTF-8 character
        {"x\x01y\x7fz\n", "X.X.X\n"},              // control characters are blanks
        {"xxxxxxxxxxxxxxxxxxxxxxxxx\n", "XXXXXXXXXXXXXXXXXXXXXXXXX\n"},  // 25 wide
    };
    for (const Case& c : cases) EXPECT_EQ(rowsOf(text(c.drawing)), c.rows) << c.drawing;
}

TEST(TextDrawing, RefusedWithAReason) {
    struct Case {
        std::string drawing;
        const char* mentions;
    } cases[] = {
        {"", "no dots"},
        {"  \n\t\n\n", "no dots"},
        {std::string(26, 'x') + "\n", "26 characters wide and 1 tall"},
        {std::string(26 * 2, '\n').replace(0, 1, "x") + "x", "1 character wide and 52 tall"},
        {std::string(100000, '\n') + "x", "1 character wide and 100001 tall"},
        {std::string(1 << 20, 'x'), "1048576 characters wide"},
    };
    for (const Case& c : cases) {
        DrawingGrid grid;
        std::string error;
        EXPECT_FALSE(textDrawing(c.drawing, grid, error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

TEST(ImageDrawing, AreaAveragedAndShadeChosenByMajority) {
    // 50 x 50 white with a black 6 x 4 block at the top left: 2 x 2 pixels a cell, the
    // block covers 3 x 2 cells; the ink is the minority, dark.
    std::vector<std::uint8_t> grey(50 * 50, 255);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) grey[y * 50 + x] = 0;
    DrawingGrid grid = imageDrawing(50, 50, grey.data(), nullptr, false);
    ASSERT_EQ(grid.width, 25);
    ASSERT_EQ(grid.height, 25);
    EXPECT_EQ(countDots(grid), 6);
    EXPECT_TRUE(grid.at(2, 1));
    EXPECT_FALSE(grid.at(3, 0));
    // Inverted, the white is the ink.
    EXPECT_EQ(countDots(imageDrawing(50, 50, grey.data(), nullptr, true)), 625 - 6);
    // The same figure light on dark: the dots are still the figure.
    for (std::uint8_t& value : grey) value = static_cast<std::uint8_t>(255 - value);
    EXPECT_EQ(rowsOf(imageDrawing(50, 50, grey.data(), nullptr, false)), rowsOf(grid));

    // A cell half covered is a dot; less than half is not (4 x 4 pixels a cell).
    std::vector<std::uint8_t> wide(100 * 40, 255);
    for (int y = 0; y < 40; ++y) {
        wide[y * 100 + 0] = wide[y * 100 + 1] = 0;  // two of the first cell's four columns
        wide[y * 100 + 4] = 0;                      // one of the second cell's
    }
    const DrawingGrid half = imageDrawing(100, 40, wide.data(), nullptr, false);
    EXPECT_EQ(half.width, 25);
    EXPECT_EQ(half.height, 10);  // the shape is kept
    EXPECT_TRUE(half.at(0, 5));
    EXPECT_FALSE(half.at(1, 5));

    // With transparency, the opaque part is the ink whatever its shade.
    std::vector<std::uint8_t> white(10 * 10, 255);
    std::vector<std::uint8_t> alpha(10 * 10, 0);
    alpha[3 * 10 + 7] = 255;
    const DrawingGrid opaque = imageDrawing(10, 10, white.data(), alpha.data(), false);
    EXPECT_EQ(opaque.width, 10);  // small images are not enlarged
    EXPECT_EQ(countDots(opaque), 1);
    EXPECT_TRUE(opaque.at(7, 3));
    // A 1 x 1000 line keeps one cell across.
    std::vector<std::uint8_t> line(1000, 0);
    const DrawingGrid thin = imageDrawing(1, 1000, line.data(), nullptr, true);
    EXPECT_EQ(thin.width, 1);
    EXPECT_EQ(thin.height, 25);
}

TEST(ThinDots, KeepsTheCountSpreadEvenly) {
    DrawingGrid grid;
    grid.width = grid.height = 25;
    grid.dots.assign(625, 1);
    thinDots(grid, 291);
    EXPECT_EQ(countDots(grid), 291);
    for (int y = 0; y < 25; ++y) {
        int row = 0;
        for (int x = 0; x < 25; ++x) row += grid.at(x, y) ? 1 : 0;
        EXPECT_GE(row, 11) << "row " << y;
        EXPECT_LE(row, 12) << "row " << y;
    }
    thinDots(grid, 291);  // nothing more to thin
    EXPECT_EQ(countDots(grid), 291);
}

TEST(PictureBlock, TheMarginColumnAndTwentyFiveRows) {
    const std::string block = pictureBlock(4, text("x"));
    const std::string empty = "|" + std::string(25, ' ') + "|\n";
    std::string expected = "od 4\n";
    for (int row = 0; row < 25; ++row) {
        expected +=
            row == 12 ? "|" + std::string(12, ' ') + "." + std::string(12, ' ') + "|\n" : empty;
    }
    EXPECT_EQ(block, expected);
}

// The show's own reader takes the block back into dots that lie where the drawing has
// them on the screen: x grows to the right with the drawing's column, y grows upward as
// the drawing's rows go up (the projection turns y down the screen).
TEST(PictureBlock, TheShowsReaderPlacesTheDrawingUpright) {
    const DrawingGrid drawing = text("X     X\nX\nX\nXXXXXXX\n");  // 7 x 4, centred at (9, 10)
    const auto read = script_test::readScriptText("m 1\n" + pictureBlock(2, drawing));
    const SceneObject& object = read.scene->objects.slot[1];
    std::vector<std::pair<int, int>> seen;
    for (int i = 0; i < object.dotCount; ++i) seen.emplace_back(object.x[i], object.y[i]);
    std::vector<std::pair<int, int>> drawn;
    for (int x = 0; x < drawing.width; ++x) {  // the reader's order: block rows, then columns
        for (int y = 0; y < drawing.height; ++y) {
            if (drawing.at(x, y)) drawn.emplace_back(10 * (x + 9) - 120, 120 - 10 * (y + 10));
        }
    }
    EXPECT_EQ(seen, drawn);
}

}  // namespace
