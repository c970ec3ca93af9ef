// The GIF recorder: every presented frame, at the show's pace, into a looping animated GIF
// of 320 x 200 with the colour table as its palette. A frame is written only as the
// rectangle that changed since the frame before it. Errors end the recording with one line
// on standard error; the show goes on.
#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/capture/capture.h"
#include "platform/capture/gif_pacing.h"

namespace {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr int kScreenBytes = kScreenWidth * kScreenHeight;
constexpr int kColourBits = 8;

struct Recording {
    GifFileType* file = nullptr;  // nullptr: not recording
    std::string path;
    GifPacing pacing;
    bool screenWritten = false;  // the header, global palette and loop block are out
    ColourTable globalColours;
    bool hasPending = false;
    GifPixelType pending[kScreenBytes] = {};  // the latest presented frame
    ColourTable pendingColours;
    GifPixelType ready[kScreenBytes] = {};  // an earlier one, its delay known, not yet written
    ColourTable readyColours;
    GifPixelType shown[kScreenBytes] = {};  // the picture after the GIF frames written so far
};

Recording recording;

void stopRecording() {
    if (recording.file != nullptr) EGifCloseFile(recording.file, nullptr);
    recording.file = nullptr;
    recording.hasPending = false;
}

bool failed(int error) {
    platformReportError("cannot write the recording '%s': %s", recording.path.c_str(),
                        GifErrorString(error));
    stopRecording();
    return false;
}

bool sameColours(const ColourTable& a, const ColourTable& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The colour table as a GIF colour map, 8 bits a channel. The caller frees it.
ColorMapObject* makeColourMap(const ColourTable& colours) {
    GifColorType entries[256];
    for (int i = 0; i < 256; ++i) {
        entries[i].Red = expandColour6To8(colours.red[i]);
        entries[i].Green = expandColour6To8(colours.green[i]);
        entries[i].Blue = expandColour6To8(colours.blue[i]);
    }
    return GifMakeMapObject(256, entries);
}

// The header with the global palette, then the block that makes viewers loop for ever.
bool writeScreen(const ColourTable& colours) {
    GifFileType* file = recording.file;
    ColorMapObject* map = makeColourMap(colours);
    if (map == nullptr) return failed(E_GIF_ERR_NOT_ENOUGH_MEM);
    EGifSetGifVersion(file, true);
    const int result = EGifPutScreenDesc(file, kScreenWidth, kScreenHeight, kColourBits, 0, map);
    GifFreeMapObject(map);
    if (result == GIF_ERROR) return failed(file->Error);

    static const GifByteType kLoopName[] = "NETSCAPE2.0";
    static const GifByteType kLoopForever[] = {1, 0, 0};  // sub-block 1, 0 repeats = for ever
    if (EGifPutExtensionLeader(file, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(file, sizeof kLoopName - 1, kLoopName) == GIF_ERROR ||
        EGifPutExtensionBlock(file, sizeof kLoopForever, kLoopForever) == GIF_ERROR ||
        EGifPutExtensionTrailer(file) == GIF_ERROR) {
        return failed(file->Error);
    }
    recording.globalColours = colours;
    recording.screenWritten = true;
    std::memset(recording.shown, 0, sizeof recording.shown);
    return true;
}

// The smallest rectangle holding every pixel of frame that differs from the picture shown;
// false when none does.
bool changedRectangle(const GifPixelType* frame, int& left, int& top, int& right, int& bottom) {
    left = kScreenWidth;
    top = kScreenHeight;
    right = -1;
    bottom = -1;
    for (int y = 0; y < kScreenHeight; ++y) {
        const GifPixelType* row = frame + y * kScreenWidth;
        const GifPixelType* shownRow = recording.shown + y * kScreenWidth;
        if (std::memcmp(row, shownRow, kScreenWidth) == 0) continue;
        int first = 0;
        while (row[first] == shownRow[first]) ++first;
        int last = kScreenWidth - 1;
        while (row[last] == shownRow[last]) --last;
        if (first < left) left = first;
        if (last > right) right = last;
        if (top == kScreenHeight) top = y;
        bottom = y;
    }
    return right >= 0;
}

bool writeFrame(GifPixelType* frame, const ColourTable& colours, int delayCs) {
    if (!recording.screenWritten && !writeScreen(colours)) return false;
    GifFileType* file = recording.file;

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;  // the next frame's rectangle is drawn over this
    control.UserInputFlag = false;
    control.DelayTime = delayCs;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType controlBytes[4];
    const std::size_t controlSize = EGifGCBToExtension(&control, controlBytes);
    if (EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(controlSize),
                         controlBytes) == GIF_ERROR) {
        return failed(file->Error);
    }

    // A frame whose colours differ from the palette in the header (the show keeps one
    // palette, so this is only a safeguard) brings its own and is written whole.
    const bool ownColours = !sameColours(colours, recording.globalColours);
    int left = 0;
    int top = 0;
    int right = kScreenWidth - 1;
    int bottom = kScreenHeight - 1;
    if (!ownColours && !changedRectangle(frame, left, top, right, bottom)) {
        left = top = right = bottom = 0;  // nothing changed: one pixel, as it was
    }
    ColorMapObject* map = ownColours ? makeColourMap(colours) : nullptr;
    if (ownColours && map == nullptr) return failed(E_GIF_ERR_NOT_ENOUGH_MEM);
    const int width = right - left + 1;
    const int result = EGifPutImageDesc(file, left, top, width, bottom - top + 1, false, map);
    GifFreeMapObject(map);
    if (result == GIF_ERROR) return failed(file->Error);
    for (int y = top; y <= bottom; ++y) {
        GifPixelType* row = frame + y * kScreenWidth + left;
        if (EGifPutLine(file, row, width) == GIF_ERROR) return failed(file->Error);
        std::memcpy(recording.shown + y * kScreenWidth + left, row, width);
    }
    return true;
}

}  // namespace

bool recorderOpen(const PlatformOptions& options) {
    if (recording.file != nullptr) return true;
    recording.path = options.recordPath;
    // Opened here rather than by giflib, which would make the file readable by its owner
    // only: a recording is made to be shown, so it gets the usual permissions.
    const int descriptor =
        open(recording.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        platformReportError("cannot write the recording '%s': %s", recording.path.c_str(),
                            std::strerror(errno));
        return false;
    }
    int error = 0;
    recording.file = EGifOpenFileHandle(descriptor, &error);
    if (recording.file == nullptr) {
        close(descriptor);
        platformReportError("cannot write the recording '%s': %s", recording.path.c_str(),
                            GifErrorString(error));
        return false;
    }
    recording.pacing = startGifPacing(options.framesPerSecond);
    recording.screenWritten = false;
    recording.hasPending = false;
    return true;
}

void recorderAddFrame(const std::uint8_t* video, const ColourTable& colours) {
    if (recording.file == nullptr) return;
    const GifPacingStep step = gifPacingFramePresented(recording.pacing);
    if (step.writeReadyDelayCs > 0 &&
        !writeFrame(recording.ready, recording.readyColours, step.writeReadyDelayCs)) {
        return;
    }
    if (step.pendingBecomesReady) {
        std::memcpy(recording.ready, recording.pending, kScreenBytes);
        recording.readyColours = recording.pendingColours;
    }
    std::memcpy(recording.pending, video, kScreenBytes);
    recording.pendingColours = colours;
    recording.hasPending = true;
}

void recorderClose(const ColourTable& colours) {
    if (recording.file == nullptr) return;
    if (!recording.hasPending) {
        // No frame was presented: the recording shows the blank screen of the mode.
        std::memset(recording.pending, 0, kScreenBytes);
        recording.pendingColours = colours;
    }
    const GifPacingEnd end = gifPacingEnd(recording.pacing);
    if (end.readyDelayCs > 0 &&
        !writeFrame(recording.ready, recording.readyColours, end.readyDelayCs)) {
        return;
    }
    if (!writeFrame(recording.pending, recording.pendingColours, end.pendingDelayCs)) return;
    GifFileType* file = recording.file;
    recording.file = nullptr;
    recording.hasPending = false;
    int error = 0;
    if (EGifCloseFile(file, &error) == GIF_ERROR) {
        platformReportError("cannot write the recording '%s': %s", recording.path.c_str(),
                            GifErrorString(error));
    }
}
