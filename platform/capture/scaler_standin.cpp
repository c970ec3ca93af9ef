// TEMPORARY: stands in for the shared picture scaler until it lands.
#include "platform/capture/scaler_standin.h"

#include <algorithm>
#include <vector>

namespace {

// Scales a 320 by 200 palette-index image to an output of another size, centred at 4:3 with opaque
// black around it. The fitted rectangle's width and height each go through a table of source pairs
// and weights, and colours are blended after the palette lookup, since indices cannot be averaged.
// One scaler computes each pixel directly; the other keeps two horizontally scaled rows and blends
// between them.
struct Tap {
    int first, second, weight;  // weight of second in 1/256
};

// Nearest to a whole multiple, then linear between neighbours of that intermediate image.
std::vector<Tap> taps(int source, int output) {
    const int multiple = output / source < 1 ? 1 : output / source;
    const int intermediate = source * multiple;
    std::vector<Tap> result(output);
    for (int i = 0; i < output; ++i) {
        const double centre = (i + 0.5) * intermediate / output - 0.5;
        // The cast truncates towards zero, so a centre of -0.1 would become 0 with a negative
        // fraction; -1 sends it to the clamp below.
        int left = static_cast<int>(centre < 0 ? -1 : centre);
        double fraction = centre - left;
        if (left < 0) {
            left = 0;
            fraction = 0;
        }
        int right = left + 1 < intermediate ? left + 1 : left;
        // Dividing by multiple turns intermediate positions back into source ones. From 320 to
        // 800, multiple is 2: output 1 has centre 0.7 and both taps on source 0, while output 2
        // has centre 1.5 and blends sources 0 and 1 with weight 128.
        result[i] = {left / multiple, right / multiple, static_cast<int>(fraction * 256 + 0.5)};
    }
    return result;
}

// Blends red, green and blue separately and forces alpha to opaque. Adding 128 rounds to nearest;
// weight may reach 256, which yields b's colour exactly.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, int weight) {
    std::uint32_t out = 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int ca = (a >> shift) & 255, cb = (b >> shift) & 255;
        out |= static_cast<std::uint32_t>((ca * (256 - weight) + cb * weight + 128) >> 8) << shift;
    }
    return out;
}

}  // namespace

PictureRect fitPicture(int outputWidth, int outputHeight) {
    PictureRect rect;
    // Cross-multiplied to compare with 4:3 in integers: 1920 by 1080 is wider, so the picture is
    // 1440 by 1080 with x at 240.
    if (outputWidth * 3 >= outputHeight * 4) {
        rect.height = outputHeight;
        rect.width = outputHeight * 4 / 3;
    } else {
        rect.width = outputWidth;
        rect.height = outputWidth * 3 / 4;
    }
    rect.x = (outputWidth - rect.width) / 2;
    rect.y = (outputHeight - rect.height) / 2;
    return rect;
}

void scalePictureReference(const std::uint8_t* video, const std::uint32_t (&argb)[256],
                           int outputWidth, int outputHeight, std::uint32_t* out,
                           std::ptrdiff_t pitchPixels) {
    const PictureRect rect = fitPicture(outputWidth, outputHeight);
    const std::vector<Tap> across = taps(320, rect.width);
    const std::vector<Tap> down = taps(200, rect.height);
    for (int y = 0; y < outputHeight; ++y) {
        std::uint32_t* row = out + y * pitchPixels;
        for (int x = 0; x < outputWidth; ++x) {
            const int px = x - rect.x, py = y - rect.y;
            if (px < 0 || py < 0 || px >= rect.width || py >= rect.height) {
                row[x] = 0xff000000u;
                continue;
            }
            const Tap& h = across[px];
            const Tap& v = down[py];
            const std::uint8_t* top = video + v.first * 320;
            const std::uint8_t* bottom = video + v.second * 320;
            // Horizontal before vertical, as in scalePicture: mix rounds at each stage, so the
            // other order could give slightly different colours.
            row[x] = mix(mix(argb[top[h.first]], argb[top[h.second]], h.weight),
                         mix(argb[bottom[h.first]], argb[bottom[h.second]], h.weight), v.weight);
        }
    }
}

void scalePicture(const std::uint8_t* video, const std::uint32_t (&argb)[256], int outputWidth,
                  int outputHeight, std::uint32_t* out, std::ptrdiff_t pitchPixels) {
    const PictureRect rect = fitPicture(outputWidth, outputHeight);
    const std::vector<Tap> across = taps(320, rect.width);
    const std::vector<Tap> down = taps(200, rect.height);
    std::vector<std::uint32_t> rows[2] = {std::vector<std::uint32_t>(rect.width),
                                          std::vector<std::uint32_t>(rect.width)};
    int rowSource[2] = {-1, -1};
    auto scaledRow = [&](int source) -> const std::uint32_t* {
        for (int k = 0; k < 2; ++k) {
            if (rowSource[k] == source) return rows[k].data();
        }
        // Source rows never decrease down the picture, so the lower-numbered row is the one to
        // drop. This also keeps top valid while bottom is fetched.
        const int k = rowSource[0] < rowSource[1] ? 0 : 1;
        rowSource[k] = source;
        const std::uint8_t* line = video + source * 320;
        for (int x = 0; x < rect.width; ++x) {
            const Tap& h = across[x];
            rows[k][x] = h.weight == 0 ? argb[line[h.first]]
                                       : mix(argb[line[h.first]], argb[line[h.second]], h.weight);
        }
        return rows[k].data();
    };
    for (int y = 0; y < outputHeight; ++y) {
        std::uint32_t* row = out + y * pitchPixels;
        const int py = y - rect.y;
        if (py < 0 || py >= rect.height) {
            for (int x = 0; x < outputWidth; ++x) row[x] = 0xff000000u;
            continue;
        }
        for (int x = 0; x < rect.x; ++x) row[x] = 0xff000000u;
        for (int x = rect.x + rect.width; x < outputWidth; ++x) row[x] = 0xff000000u;
        const Tap& v = down[py];
        const std::uint32_t* top = scaledRow(v.first);
        // Blending would leave the colours unchanged here, so the second row need not be scaled.
        if (v.weight == 0 || v.first == v.second) {
            std::copy(top, top + rect.width, row + rect.x);
            continue;
        }
        const std::uint32_t* bottom = scaledRow(v.second);
        for (int x = 0; x < rect.width; ++x) row[rect.x + x] = mix(top[x], bottom[x], v.weight);
    }
}
