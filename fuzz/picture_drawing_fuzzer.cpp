// libFuzzer target: arbitrary bytes as a --picture drawing. PNG bytes are decoded and scaled
// both ways round, anything else is read as a text drawing; every drawing that is taken is
// thinned and made into its block. Nothing may crash, hang or touch memory outside a
// buffer, and every block is the od line and 25 rows of 28 characters with at most 291 dots.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "authoring/picture_drawing.h"
#include "platform/platform.h"

namespace {

void checkBlock(DrawingGrid grid) {
    thinDots(grid, 291);
    if (countDots(grid) > 291) std::abort();
    const std::string block = pictureBlock(1, grid);
    if (block.size() != 5 + 25 * 28) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (platformLooksLikePng(bytes)) {
        PlatformImage image;
        std::string error;
        if (!platformDecodePng(bytes, image, error)) return 0;
        for (bool invert : {false, true}) {
            checkBlock(imageDrawing(image.width, image.height, image.grey.data(),
                                    image.hasAlpha ? image.alpha.data() : nullptr, invert));
        }
        return 0;
    }
    DrawingGrid grid;
    std::string error;
    if (textDrawing(bytes, grid, error)) checkBlock(grid);
    return 0;
}
