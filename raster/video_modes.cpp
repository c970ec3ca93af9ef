// Video mode switches and the palette upload.
#include "platform/platform.h"
#include "raster/raster.h"

void graphicsOn(const Palette& palette) {
    platformSetVideoMode(kVideoModeGraphics);
    uploadPalette(palette);
}

void uploadPalette(const Palette& palette) {
    // Only the low byte of each value reaches the DAC, which keeps its low 6 bits.
    for (int i = 0; i < kPaletteEntries; ++i) {
        platformWriteColour(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(palette.red[i]),
                            static_cast<std::uint8_t>(palette.green[i]),
                            static_cast<std::uint8_t>(palette.blue[i]));
    }
}

void textMode() {
    platformSetVideoMode(kVideoModeText);
}
