// Video modes, video memory, the colour table and presentation.
#include <cstring>

#include "platform/colour.h"
#include "platform/platform.h"

namespace {

std::uint8_t videoMemory[64000];
ColourTable colourTable;
int videoMode = kVideoModeText;

}  // namespace

void platformSetVideoMode(int mode) {
    videoMode = mode;
    std::memset(videoMemory, 0, sizeof videoMemory);
}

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

void platformPresentVideo() {}
