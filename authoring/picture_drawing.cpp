// Drawings into od blocks: reading text drawings, scaling images down by area averaging,
// thinning, and the transposed rows of the block.
#include "authoring/picture_drawing.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr int kTabWidth = 8;
constexpr char kMargin = '|';
constexpr char kDot = '.';
constexpr char kEmpty = ' ';

// Bytes from 0x80 up are not blanks, so the first byte of a multi-byte character counts as a dot.
bool isBlank(unsigned char c) {
    return c == ' ' || c < 0x20 || c == 0x7f;
}
bool isUtf8Continuation(unsigned char c) {
    return (c & 0xc0) == 0x80;
}

// Weights of source positions 0..sourceLength-1 in each of targetLength equal parts of the
// source: part t covers [t * sourceLength / targetLength, (t + 1) * ...).
struct Span {
    int first = 0;
    int last = 0;                // inclusive
    std::vector<double> weight;  // for first..last
};

// The weights of a part add up to the step. For 3 positions in 2 parts the step is 1.5: part 0
// takes position 0 whole and half of position 1, part 1 the other half and position 2.
// targetLength is the divisor.
std::vector<Span> areaSpans(int sourceLength, int targetLength) {
    std::vector<Span> spans(static_cast<std::size_t>(targetLength));
    const double step = static_cast<double>(sourceLength) / targetLength;
    for (int t = 0; t < targetLength; ++t) {
        const double begin = t * step;
        // The last part ends exactly at the source's end, so that rounding in the product cannot
        // drop a sliver of the last position.
        const double end = t + 1 == targetLength ? sourceLength : (t + 1) * step;
        Span& span = spans[static_cast<std::size_t>(t)];
        span.first = static_cast<int>(begin);
        // The small subtraction keeps a part that ends on a boundary from taking in the next
        // position: an end of 2.0 gives last = 1.
        span.last = std::min(sourceLength - 1, static_cast<int>(end - 1e-9));
        for (int s = span.first; s <= span.last; ++s) {
            const double overlap = std::min<double>(end, s + 1) - std::max<double>(begin, s);
            // Pushed even when it is 0, because readers find a weight by its distance from first.
            span.weight.push_back(overlap > 0 ? overlap : 0);
        }
    }
    return spans;
}

}  // namespace

bool textDrawing(std::string_view text, DrawingGrid& grid, std::string& error) {
    // Dots inside the largest picture are kept; beyond it only the extent is counted.
    std::vector<std::uint8_t> kept(kPictureSide * kPictureSide, 0);
    // Counted for the whole text, however large, so that the error can state the drawing's real
    // size.
    long long width = 0;
    long long height = 0;
    long long row = 0;
    long long column = 0;
    for (const char character : text) {
        const auto c = static_cast<unsigned char>(character);
        if (c == '\n') {
            ++row;
            column = 0;
            continue;
        }
        // Neither byte moves the column: a carriage return before a line feed adds no width, and a
        // multi-byte character was counted at its first byte.
        if (c == '\r' || isUtf8Continuation(c)) continue;
        if (c == '\t') {
            // From column 3 the next stop is 8; from column 8 it is 16, so a tab always moves at
            // least one column.
            column = (column / kTabWidth + 1) * kTabWidth;
            continue;
        }
        // The extent grows only at dots. Blanks to the right and below therefore add nothing,
        // while blanks to the left and above stay as part of the drawing.
        if (!isBlank(c)) {
            width = std::max(width, column + 1);
            height = std::max(height, row + 1);
            if (row < kPictureSide && column < kPictureSide) kept[row * kPictureSide + column] = 1;
        }
        ++column;
    }
    // Height is 0 only when no dot was met. On either failure the grid is left as the caller
    // passed it.
    if (height == 0) {
        error = "the drawing has no dots (no character other than blanks)";
        return false;
    }
    if (width > kPictureSide || height > kPictureSide) {
        error = "the drawing is " + std::to_string(width) +
                (width == 1 ? " character wide and " : " characters wide and ") +
                std::to_string(height) + " tall; a picture holds at most 25 x 25";
        return false;
    }
    grid.width = static_cast<int>(width);
    grid.height = static_cast<int>(height);
    grid.dots.assign(static_cast<std::size_t>(width * height), 0);
    for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
            // The two arrays have different row lengths: kept is always kPictureSide wide, the
            // grid only as wide as the drawing.
            grid.dots[static_cast<std::size_t>(y) * grid.width + x] = kept[y * kPictureSide + x];
        }
    }
    return true;
}

DrawingGrid imageDrawing(int width, int height, const std::uint8_t* grey, const std::uint8_t* alpha,
                         bool invert, DrawingInk* inkFound) {
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    bool transparent = false;
    std::size_t dark = 0;
    // One pixel that is not fully opaque is enough to make alpha the ink; the grey values are then
    // not used for it.
    for (std::size_t i = 0; i < pixels; ++i) {
        if (alpha != nullptr && alpha[i] != 255) transparent = true;
        if (grey[i] < 128) ++dark;
    }
    // Ink in 0..1 per pixel: the opaque part of a transparent image, else the minority shade.
    const bool darkInk = dark * 2 <= pixels;
    // With 30 of 100 pixels below 128, dark is the ink and a grey of 0 weighs 1.0. At exactly half
    // and half dark is chosen. Inverting is applied last, to whichever kind of ink was found.
    auto ink = [&](std::size_t i) {
        double value = transparent ? alpha[i] / 255.0 : (darkInk ? 255 - grey[i] : grey[i]) / 255.0;
        return invert ? 1.0 - value : value;
    };

    if (inkFound != nullptr) {
        double total = 0;
        for (std::size_t i = 0; i < pixels; ++i) total += ink(i);
        inkFound->coverage = pixels == 0 ? 0 : total / static_cast<double>(pixels);
        // Names the ink as it ends up after inverting: dark ink inverted is reported as light,
        // opaque as transparent.
        inkFound->shade = transparent ? (invert ? InkShade::transparent : InkShade::opaque)
                                      : (darkInk != invert ? InkShade::dark : InkShade::light);
    }

    DrawingGrid grid;
    const int longest = std::max(width, height);
    if (longest <= kPictureSide) {
        grid.width = width;
        grid.height = height;
    } else {
        // One scale for both sides keeps the shape: 100 x 40 has scale 4 and becomes 25 x 10. The
        // clamp to 1 matters for thin images: 1000 x 5 has scale 40, and its height would round to
        // 0.
        const double scale = static_cast<double>(longest) / kPictureSide;
        grid.width = std::clamp(static_cast<int>(width / scale + 0.5), 1, kPictureSide);
        grid.height = std::clamp(static_cast<int>(height / scale + 0.5), 1, kPictureSide);
    }
    // An image that already fits has a step of 1 both ways, so each cell is just one pixel;
    // nothing is ever enlarged.
    const std::vector<Span> across = areaSpans(width, grid.width);
    const std::vector<Span> down = areaSpans(height, grid.height);

    // Each source row summed into the target columns, then the rows into target rows.
    std::vector<double> rowSums(static_cast<std::size_t>(grid.width));
    std::vector<double> cellSums(static_cast<std::size_t>(grid.width) * grid.height, 0.0);
    for (int ty = 0; ty < grid.height; ++ty) {
        const Span& rows = down[static_cast<std::size_t>(ty)];
        for (int y = rows.first; y <= rows.last; ++y) {
            const double rowWeight = rows.weight[static_cast<std::size_t>(y - rows.first)];
            for (int tx = 0; tx < grid.width; ++tx) {
                const Span& columns = across[static_cast<std::size_t>(tx)];
                double sum = 0;
                for (int x = columns.first; x <= columns.last; ++x) {
                    sum += columns.weight[static_cast<std::size_t>(x - columns.first)] *
                           ink(static_cast<std::size_t>(y) * width + x);
                }
                cellSums[static_cast<std::size_t>(ty) * grid.width + tx] += rowWeight * sum;
            }
        }
    }
    // The cell's size in source pixels, the most ink it can hold: 100 x 40 made 25 x 10 has cells
    // of 16, and 8 make a dot. The tolerance below lets an exact half count in spite of rounding.
    const double cellArea =
        (static_cast<double>(width) / grid.width) * (static_cast<double>(height) / grid.height);
    grid.dots.resize(cellSums.size());
    for (std::size_t i = 0; i < cellSums.size(); ++i) {
        grid.dots[i] = cellSums[i] >= 0.5 * cellArea - 1e-9 ? 1 : 0;
    }
    return grid;
}

int countDots(const DrawingGrid& grid) {
    return static_cast<int>(std::count(grid.dots.begin(), grid.dots.end(), 1));
}

void thinDots(DrawingGrid& grid, int keep) {
    const long long total = countDots(grid);
    if (keep < 0 || total <= keep) return;
    // With 5 dots and keep = 2, seen * keep / total runs 0, 0, 0, 1, 1, 2, so the third and fifth
    // dots stay. The steps add up to exactly keep; a keep of 0 clears them all.
    long long seen = 0;
    for (std::uint8_t& dot : grid.dots) {
        if (dot == 0) continue;
        // Dot number seen is kept when the running share of kept dots steps up on it.
        const bool kept = (seen + 1) * keep / total != seen * keep / total;
        dot = kept ? 1 : 0;
        ++seen;
    }
}

std::string pictureBlock(int objectNumber, const DrawingGrid& grid) {
    // An odd remainder goes to the right and the bottom: a drawing 10 wide has 7 empty columns on
    // its left and 8 on its right.
    const int left = (kPictureSide - grid.width) / 2;
    const int top = (kPictureSide - grid.height) / 2;
    auto dotOnScreen = [&](int x, int y) {
        const int gx = x - left;
        const int gy = y - top;
        // The range tests must come before at(), which does not check its arguments.
        return gx >= 0 && gy >= 0 && gx < grid.width && gy < grid.height && grid.at(gx, gy);
    };
    std::string block = "od " + std::to_string(objectNumber) + "\n";
    // Picture row r is the screen's column r; picture column c is the screen's row c.
    for (int row = 0; row < kPictureSide; ++row) {
        block += kMargin;
        for (int column = 0; column < kPictureSide; ++column) {
            // The row is passed as x and the column as y; this swap is the whole transposition.
            block += dotOnScreen(row, column) ? kDot : kEmpty;
        }
        block += kMargin;
        block += '\n';
    }
    return block;
}
