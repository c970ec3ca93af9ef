// Colour-table expansion for 32-bit surfaces.
#include "platform/colour.h"

#include <cstring>

// Palette indices become 32-bit pixels by one lookup each in a table expanded beforehand from the
// 6-bit colours. The full conversion keeps no record of its indices, so a caller going on to the
// incremental one must fill previous itself.
void buildArgbTable(const ColourTable& colours, std::uint32_t (&argb)[256]) {
    for (int i = 0; i < 256; ++i) {
        argb[i] = 0xff000000u | (std::uint32_t{expandColour6To8(colours.red[i])} << 16) |
                  (std::uint32_t{expandColour6To8(colours.green[i])} << 8) |
                  std::uint32_t{expandColour6To8(colours.blue[i])};
    }
}

void convertIndicesToArgb(const std::uint8_t* indices, std::size_t count,
                          const std::uint32_t (&argb)[256], std::uint32_t* out) {
    for (std::size_t i = 0; i < count; ++i) out[i] = argb[indices[i]];
}

// After argb changes, groups with unchanged indices would keep their old colours in out, so a full
// conversion has to come first.
void convertChangedIndicesToArgb(const std::uint8_t* indices, std::uint8_t* previous,
                                 std::size_t count, const std::uint32_t (&argb)[256],
                                 std::uint32_t* out) {
    // Groups of 16 pixels, compared as two 64-bit words each.
    constexpr std::size_t kGroup = 16;
    std::size_t i = 0;
    for (; i + kGroup <= count; i += kGroup) {
        std::uint64_t now[2];
        std::uint64_t before[2];
        std::memcpy(now, indices + i, kGroup);
        std::memcpy(before, previous + i, kGroup);
        // XOR leaves bits set where indices differ, so one changed pixel converts all 16.
        if (((now[0] ^ before[0]) | (now[1] ^ before[1])) == 0) continue;
        std::memcpy(previous + i, now, kGroup);
        for (std::size_t k = i; k < i + kGroup; ++k) out[k] = argb[indices[k]];
    }
    // The last count % 16 pixels are converted without comparing: with count 40, these are 32 to
    // 39.
    for (; i < count; ++i) {
        previous[i] = indices[i];
        out[i] = argb[indices[i]];
    }
}
