// Video memory and the colour table, the part of the video services that both builds
// share: the 64,000 bytes of the 320 x 200 screen and the 256 colours of the DAC, 6 bits
// each. The modes and presentation around them are each build's own (native/video.cpp,
// browser/video.cpp).
#include <cstring>

#include "platform/platform_internal.h"

namespace {

constexpr std::size_t kVideoBytes = 64000;

std::uint8_t videoMemory[kVideoBytes];
ColourTable colourTable;

}  // namespace

std::uint8_t* platformVideoMemory() {
    return videoMemory;
}

void platformWriteColour(std::uint8_t index, std::uint8_t red, std::uint8_t green,
                         std::uint8_t blue) {
    colourTable.red[index] = red & 63;
    colourTable.green[index] = green & 63;
    colourTable.blue[index] = blue & 63;
}

const ColourTable& platformColourTable() {
    return colourTable;
}

void videoMemoryClear() {
    std::memset(videoMemory, 0, sizeof videoMemory);
}
