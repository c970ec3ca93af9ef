// Colour-table expansion for 32-bit surfaces.
#include "platform/colour.h"

void buildArgbTable(const ColourTable& colours, std::uint32_t (&argb)[256]) {
    for (int i = 0; i < 256; ++i) {
        // Widened to 32 bits before shifting; 6-bit red 63, green 32, blue 0 expand to 255, 130, 0
        // and give 0xffff8200.
        argb[i] = 0xff000000u | (std::uint32_t{expandColour6To8(colours.red[i])} << 16) |
                  (std::uint32_t{expandColour6To8(colours.green[i])} << 8) |
                  std::uint32_t{expandColour6To8(colours.blue[i])};
    }
}

void convertIndicesToArgb(const std::uint8_t* indices, std::size_t count,
                          const std::uint32_t (&argb)[256], std::uint32_t* out) {
    // A byte index cannot pass the table's 256 entries, so only out needs checking by the caller:
    // room for count pixels.
    for (std::size_t i = 0; i < count; ++i) out[i] = argb[indices[i]];
}
