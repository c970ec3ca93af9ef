// The display of a web page: each frame's palette indices are expanded to RGBA bytes with
// the window's colour expansion and handed to the page, which draws them into its canvas.
#include <cstring>

#include "platform/browser/host.h"
#include "platform/display/display.h"

namespace {

constexpr std::size_t kScreenPixels = 320 * 200;

struct Canvas {
    ColourTable colours{};  // the colour table rgba was built from
    bool rgbaValid = false;
    std::uint32_t rgba[256] = {};  // each entry as the bytes R, G, B, A in memory
    std::uint32_t pixels[kScreenPixels] = {};
    std::uint8_t indices[kScreenPixels] = {};  // the picture pixels was converted from
};

Canvas canvas;

bool sameColours(const ColourTable& a, const ColourTable& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void buildRgbaTable(const ColourTable& colours, std::uint32_t (&rgba)[256]) {
    for (int i = 0; i < 256; ++i) {
        // WebAssembly is little-endian: the lowest byte comes first in memory.
        rgba[i] = 0xff000000u | (std::uint32_t{expandColour6To8(colours.blue[i])} << 16) |
                  (std::uint32_t{expandColour6To8(colours.green[i])} << 8) |
                  std::uint32_t{expandColour6To8(colours.red[i])};
    }
}

// The frame's RGBA bytes. With the colours unchanged only the pixels that changed since
// the last frame are converted again.
const std::uint8_t* expandedPixels(const std::uint8_t* video, const ColourTable& colours) {
    if (!canvas.rgbaValid || !sameColours(canvas.colours, colours)) {
        buildRgbaTable(colours, canvas.rgba);
        canvas.colours = colours;
        canvas.rgbaValid = true;
        convertIndicesToArgb(video, kScreenPixels, canvas.rgba, canvas.pixels);
        std::memcpy(canvas.indices, video, kScreenPixels);
    } else {
        convertChangedIndicesToArgb(video, canvas.indices, kScreenPixels, canvas.rgba,
                                    canvas.pixels);
    }
    return reinterpret_cast<const std::uint8_t*>(canvas.pixels);
}

}  // namespace

void browserDisplayPresent(const std::uint8_t* video, const ColourTable& colours,
                           std::uint64_t frame) {
    smokedots_display_present(video, expandedPixels(video, colours), static_cast<double>(frame));
}

void browserDisplayShow(const std::uint8_t* video, const ColourTable& colours) {
    smokedots_display_show(video, expandedPixels(video, colours));
}
