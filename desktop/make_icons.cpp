// Draws the desktop's icons at build time with the window's own icon code, in the colours
// of a bundled scene: hicolor PNGs of every size named and a scalable SVG whose radial
// gradient follows the same palette entries.
// Usage: make_icons SCENE OUTPUT_DIR SIZE...
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "authoring/scene_reading.h"
#include "platform/colour.h"
#include "platform/display/window/window_icon.h"

namespace {

constexpr int kGradientStops = 33;

bool writePng(const std::string& path, int size, const std::vector<std::uint32_t>& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB as the bytes of a little-endian word
    const bool written =
        png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
    if (!written) std::fprintf(stderr, "make_icons: %s: %s\n", path.c_str(), image.message);
    return written;
}

std::string hexColour(std::uint32_t argb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(argb & 0xffffffu));
    return text;
}

// The glow as a circle with a radial gradient: at each fraction r of the radius the entry
// the pixel icon takes at that distance.
bool writeSvg(const std::string& path, const std::uint32_t (&argb)[256]) {
    constexpr int kRadiusSquared = 1 << 16;
    std::string stops;
    for (int stop = 0; stop < kGradientStops; ++stop) {
        const double r = static_cast<double>(stop) / (kGradientStops - 1);
        const int distanceSquared = static_cast<int>(r * r * kRadiusSquared);
        const int entry = iconPaletteEntry(distanceSquared, kRadiusSquared);
        char line[96];
        std::snprintf(line, sizeof line, "      <stop offset=\"%.4f\" stop-color=\"%s\"/>\n", r,
                      hexColour(argb[entry < 0 ? 0 : entry]).c_str());
        stops += line;
    }
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return false;
    std::fprintf(file,
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
                 "viewBox=\"0 0 256 256\">\n"
                 "  <defs>\n"
                 "    <radialGradient id=\"glow\" cx=\"128\" cy=\"128\" r=\"128\" "
                 "gradientUnits=\"userSpaceOnUse\">\n%s"
                 "    </radialGradient>\n"
                 "  </defs>\n"
                 "  <circle cx=\"128\" cy=\"128\" r=\"128\" fill=\"url(#glow)\"/>\n"
                 "</svg>\n",
                 stops.c_str());
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argumentCount, char** arguments) {
    if (argumentCount < 3) {
        std::fprintf(stderr, "usage: make_icons SCENE OUTPUT_DIR SIZE...\n");
        return 2;
    }
    const SceneReading reading = readSceneObserved(arguments[1]);
    if (reading.stopStatus != 0 || !reading.scene) {
        std::fprintf(stderr, "make_icons: %s: %s\n", arguments[1], reading.stopMessage.c_str());
        return 1;
    }
    ColourTable colours;
    for (int entry = 0; entry < 256; ++entry) {  // as the DAC keeps them: 6 bits
        colours.red[entry] = static_cast<std::uint8_t>(reading.scene->palette.red[entry] & 63);
        colours.green[entry] = static_cast<std::uint8_t>(reading.scene->palette.green[entry] & 63);
        colours.blue[entry] = static_cast<std::uint8_t>(reading.scene->palette.blue[entry] & 63);
    }
    std::uint32_t argb[256];
    buildArgbTable(colours, argb);

    const std::filesystem::path folder = arguments[2];
    for (int i = 3; i < argumentCount; ++i) {
        const int size = std::atoi(arguments[i]);
        if (size < 1 || size > 1024) return 2;
        const std::string sizeName = std::to_string(size) + "x" + std::to_string(size);
        std::filesystem::create_directories(folder / sizeName / "apps");
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
        drawIcon(argb, size, pixels.data());
        if (!writePng(folder / sizeName / "apps" / "smokedots.png", size, pixels)) return 1;
    }
    std::filesystem::create_directories(folder / "scalable" / "apps");
    if (!writeSvg(folder / "scalable" / "apps" / "smokedots.svg", argb)) {
        std::fprintf(stderr, "make_icons: cannot write the scalable icon\n");
        return 1;
    }
    return 0;
}
