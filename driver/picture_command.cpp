// The --picture command: reads the drawing (a PNG image or a text file, told apart by the
// PNG signature), turns it into the od block and prints that.
#include "driver/picture_command.h"

#include <cstdio>
#include <string>

#include "authoring/picture_drawing.h"
#include "common/records.h"
#include "platform/platform.h"

namespace {

// The status for every refusal in this command, from an unnamed drawing to too many dots.
constexpr int kExitBadDrawing = 2;
// 64 shifted left by 20 bits is 67,108,864 bytes, or 64 MiB.
constexpr std::size_t kDrawingByteLimit = 64u << 20;

// The words are set into the middle of messages, as in "ink: the opaque part, 40 dots". The
// default takes the remaining shade and also gives the function a result on every path.
const char* shadeName(InkShade shade) {
    switch (shade) {
        case InkShade::dark:
            return "dark";
        case InkShade::light:
            return "light";
        case InkShade::opaque:
            return "the opaque part";
        default:
            return "the transparent part";
    }
}

// The drawing as it will look on the screen, upright, for a terminal: a dot a full circle.
std::string uprightPicture(const DrawingGrid& grid) {
    std::string text;
    for (int y = 0; y < grid.height; ++y) {
        std::string row = "  ";
        // Each cell is a sign and a space, two columns wide, because a terminal's characters are
        // about twice as high as wide. An empty cell has a visible sign too, so the trimming below
        // takes only the space after the last cell.
        for (int x = 0; x < grid.width; ++x) row += grid.at(x, y) ? "\u25cf " : "\u00b7 ";
        while (!row.empty() && row.back() == ' ') row.pop_back();
        text += row + "\n";
    }
    return text;
}

}  // namespace

// Reads the drawing into a grid, by way of the image decoder or the text reader, checks and if
// asked thins its dots, then prints the block. Standard output gets the block alone; messages,
// summary and preview go to standard error, so the output can be redirected straight into a
// script.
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
    // Stays as it is for a text drawing, and the summary below compares against it to leave out
    // the hint about --invert.
    std::string inkWords = "the characters";
    if (platformLooksLikePng(bytes)) {
        PlatformImage image;
        if (!platformDecodePng(bytes, image, error)) {
            platformReportError("cannot read drawing %s: %s", platformQuotedPath(path).c_str(),
                                error.c_str());
            return kExitBadDrawing;
        }
        DrawingInk ink;
        grid =
            imageDrawing(image.width, image.height, image.grey.data(),
                         image.hasAlpha ? image.alpha.data() : nullptr, line.invertPicture, &ink);
        // Inverted, the ink is the shade that covers more: then the background is drawn.
        if (line.invertPicture && ink.coverage > 0.5) {
            // Adding 0.5 before the cast rounds to the nearest percent: a coverage of 0.737 gives
            // 74.2 and prints 74.
            platformReportError(
                "drawing %s: with --invert the ink (%s) covers %d%% of the image, so its "
                "background would become the dots; leave out --invert",
                platformQuotedPath(path).c_str(), shadeName(ink.shade),
                static_cast<int>(ink.coverage * 100 + 0.5));
            return kExitBadDrawing;
        }
        inkWords = shadeName(ink.shade);
        // Asked before the limit on dots, so that a blank image gets a message of its own and not
        // an empty block.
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
        // Changes the grid in place, which is why the dots are counted again below: summary,
        // preview and block all show the thinned drawing.
        thinDots(grid, kMaxDotsPerPicture);
    }
    const int shownDots = countDots(grid);
    std::fprintf(stderr, "ink: %s, %d dot%s%s\n", inkWords.c_str(), shownDots,
                 shownDots == 1 ? "" : "s",
                 inkWords == "the characters" ? ""
                 : line.invertPicture         ? " (--invert)"
                                              : "; --invert for the other shade");
    // The preview is for a person watching; when standard error goes to a file, only the summary
    // line lands there.
    if (platformErrorIsTerminal()) std::fputs(uprightPicture(grid).c_str(), stderr);
    // Brings the summary and preview out before the block when both streams share a terminal.
    std::fflush(stderr);
    platformPrint("%s", pictureBlock(line.pictureObject, grid).c_str());
    return 0;
}
