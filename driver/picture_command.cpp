// The --picture command: reads the drawing (a PNG image or a text file, told apart by the
// PNG signature), turns it into the od block and prints that.
#include "driver/picture_command.h"

#include <cstdio>
#include <string>

#include "authoring/picture_drawing.h"
#include "common/records.h"
#include "platform/platform.h"

namespace {

constexpr int kExitBadDrawing = 2;
constexpr std::size_t kDrawingByteLimit = 64u << 20;

}  // namespace

int runPictureCommand(const CommandLine& line) {
    if (line.scriptPath == nullptr) {
        platformReportError("no drawing was named");
        std::fputs(kTryHelp, stderr);
        return kExitBadDrawing;
    }
    const char* path = line.scriptPath;
    std::string bytes;
    std::string error;
    if (!platformReadFileBytes(path, kDrawingByteLimit, bytes, error)) {
        platformReportError("cannot read drawing %s: %s", platformQuotedPath(path).c_str(),
                            error.c_str());
        return kExitBadDrawing;
    }

    DrawingGrid grid;
    if (platformLooksLikePng(bytes)) {
        PlatformImage image;
        if (!platformDecodePng(bytes, image, error)) {
            platformReportError("cannot read drawing %s: %s", platformQuotedPath(path).c_str(),
                                error.c_str());
            return kExitBadDrawing;
        }
        grid = imageDrawing(image.width, image.height, image.grey.data(),
                            image.hasAlpha ? image.alpha.data() : nullptr, line.invertPicture);
        if (countDots(grid) == 0) {
            platformReportError("drawing %s: the image has no dots at %dx%d%s",
                                platformQuotedPath(path).c_str(), grid.width, grid.height,
                                line.invertPicture ? "" : " (--invert takes the other shade)");
            return kExitBadDrawing;
        }
    } else if (!textDrawing(bytes, grid, error)) {
        platformReportError("drawing %s: %s", platformQuotedPath(path).c_str(), error.c_str());
        return kExitBadDrawing;
    }

    const int dots = countDots(grid);
    if (dots > kMaxDotsPerPicture) {
        if (!line.thinPicture) {
            platformReportError(
                "drawing %s has %d dots, more than the %d a picture holds; draw fewer, "
                "or give --thin to thin them evenly",
                platformQuotedPath(path).c_str(), dots, kMaxDotsPerPicture);
            return kExitBadDrawing;
        }
        thinDots(grid, kMaxDotsPerPicture);
    }
    platformPrint("%s", pictureBlock(line.pictureObject, grid).c_str());
    return 0;
}
