// The program's icon: a dot of the show glowing out into its smoke, in the show's own
// colours: the top entry of the palette (the dots' colour) at the centre, falling through
// the lower entries to entry 0 at the rim, transparent around the round glow. The window
// sets it from the running scene's palette; the build draws the desktop's icons with it
// from a bundled scene's.
#pragma once

#include <cstdint>

// The palette entry at distanceSquared from the centre of a glow of radiusSquared, or -1
// outside it (distances in pixels squared).
inline int iconPaletteEntry(int distanceSquared, int radiusSquared) {
    if (distanceSquared >= radiusSquared) return -1;
    const int index = 255 - 255 * distanceSquared / radiusSquared;
    return index < 0 ? 0 : index;
}

// Draws the icon, size x size pixels as 0xAARRGGBB (0: transparent), row-major.
inline void drawIcon(const std::uint32_t (&argb)[256], int size, std::uint32_t* pixels) {
    const int radiusSquared = (size / 2) * (size / 2);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int dx = 2 * x + 1 - size;  // in half pixels, from the centre
            const int dy = 2 * y + 1 - size;
            const int entry = iconPaletteEntry((dx * dx + dy * dy) / 4, radiusSquared);
            pixels[y * size + x] = entry < 0 ? 0 : argb[entry];
        }
    }
}
