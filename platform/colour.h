// The colour table of the display and its expansion from the DAC's 6 bits to 8 bits.
#pragma once

#include <cstddef>
#include <cstdint>

// 6-bit intensity to 8 bits, rounded to nearest: 63 gives 255.
inline constexpr std::uint8_t expandColour6To8(std::uint8_t value6) {
    return static_cast<std::uint8_t>(((value6 & 63u) * 255u + 31u) / 63u);
}

// The colour table as the DAC holds it: 6 bits a channel.
struct ColourTable {
    std::uint8_t red[256] = {};
    std::uint8_t green[256] = {};
    std::uint8_t blue[256] = {};
};

const ColourTable& platformColourTable();

// Each entry's 8-bit colour as 0xAARRGGBB with alpha 255, for 32-bit display surfaces.
void buildArgbTable(const ColourTable& colours, std::uint32_t (&argb)[256]);
// Converts count palette indices into 32-bit colours through the table.
void convertIndicesToArgb(const std::uint8_t* indices, std::size_t count,
                          const std::uint32_t (&argb)[256], std::uint32_t* out);
// The same for a picture that changes in part from one frame to the next: out holds the
// conversion of previous through the same table, and only the groups of pixels whose
// indices differ from previous are converted again (previous then holds indices). Much of
// a smoke picture stays as it was between two frames.
void convertChangedIndicesToArgb(const std::uint8_t* indices, std::uint8_t* previous,
                                 std::size_t count, const std::uint32_t (&argb)[256],
                                 std::uint32_t* out);
