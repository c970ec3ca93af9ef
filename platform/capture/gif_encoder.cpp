// The GIF encoder: frames of palette indices, at the show's pace, into a looping animated
// GIF with the colour table as its palette. A frame is written only as the rectangle that
// changed since the frame before it, and inside that rectangle every pixel that did not
// change is written as a transparent index that the frame does not use otherwise: runs of
// one index make long LZW strings, which makes the file much smaller.
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/capture/encoders.h"
#include "platform/capture/gif_pacing.h"

struct GifEncoder {
    GifFileType* file = nullptr;
    int descriptor = -1;              // the output file's, not owned
    std::vector<GifByteType> output;  // bytes not yet written
    int writeError = 0;               // errno of the write that failed, or 0
    int width = 0, height = 0;
    GifPacing pacing;
    bool screenWritten = false;  // the header, global palette and loop block are out
    ColourTable globalColours;
    std::vector<GifPixelType> pending;  // the latest presented frame
    ColourTable pendingColours;
    std::vector<GifPixelType> ready;  // an earlier one, its delay known, not yet written
    ColourTable readyColours;
    std::vector<GifPixelType> shown;      // the picture after the GIF frames written so far
    std::vector<GifPixelType> rectangle;  // the pixels of the frame being written
    bool hasPending = false;
    ColourTable canonicalFor;          // the colours canonical was made for
    std::uint8_t canonical[256] = {};  // each entry's first entry of the same colour
    bool canonicalMade = false;
};

namespace {

constexpr int kColourBits = 8;

constexpr std::size_t kOutputBufferBytes = 1 << 16;

// Writes everything in gif.output; false with gif.writeError set when the file refuses.
bool flushOutput(GifEncoder& gif) {
    std::size_t done = 0;
    while (done < gif.output.size()) {
        const ssize_t written =
            write(gif.descriptor, gif.output.data() + done, gif.output.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            gif.writeError = written < 0 ? errno : ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    gif.output.clear();
    return true;
}

// giflib's output: buffered here so that its small blocks do not each cost a system call,
// and written with write() so that a failure keeps its reason (a full disk, a closed pipe).
int writeGifBytes(GifFileType* file, const GifByteType* bytes, int count) {
    auto& gif = *static_cast<GifEncoder*>(file->UserData);
    if (gif.writeError != 0) return 0;
    gif.output.insert(gif.output.end(), bytes, bytes + count);
    if (gif.output.size() >= kOutputBufferBytes && !flushOutput(gif)) return 0;
    return count;
}

bool failed(GifEncoder& gif, int code, std::string& error) {
    error = gif.writeError != 0 ? std::strerror(gif.writeError) : GifErrorString(code);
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
bool writeScreen(GifEncoder& gif, const ColourTable& colours, std::string& error) {
    GifFileType* file = gif.file;
    ColorMapObject* map = makeColourMap(colours);
    if (map == nullptr) return failed(gif, E_GIF_ERR_NOT_ENOUGH_MEM, error);
    EGifSetGifVersion(file, true);
    const int result = EGifPutScreenDesc(file, gif.width, gif.height, kColourBits, 0, map);
    GifFreeMapObject(map);
    if (result == GIF_ERROR) return failed(gif, file->Error, error);

    static const GifByteType kLoopName[] = "NETSCAPE2.0";
    static const GifByteType kLoopForever[] = {1, 0, 0};  // sub-block 1, 0 repeats = for ever
    if (EGifPutExtensionLeader(file, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(file, sizeof kLoopName - 1, kLoopName) == GIF_ERROR ||
        EGifPutExtensionBlock(file, sizeof kLoopForever, kLoopForever) == GIF_ERROR ||
        EGifPutExtensionTrailer(file) == GIF_ERROR) {
        return failed(gif, file->Error, error);
    }
    gif.globalColours = colours;
    gif.screenWritten = true;
    std::fill(gif.shown.begin(), gif.shown.end(), 0);
    return true;
}

struct Rectangle {
    int left = 0, top = 0, right = -1, bottom = -1;
};

// The smallest rectangle holding every pixel of frame that differs from the picture shown;
// right < 0 when none does.
Rectangle changedRectangle(const GifEncoder& gif, const GifPixelType* frame) {
    Rectangle changed{gif.width, gif.height, -1, -1};
    for (int y = 0; y < gif.height; ++y) {
        const GifPixelType* row = frame + y * gif.width;
        const GifPixelType* shownRow = gif.shown.data() + y * gif.width;
        if (std::memcmp(row, shownRow, gif.width) == 0) continue;
        int first = 0;
        while (row[first] == shownRow[first]) ++first;
        int last = gif.width - 1;
        while (row[last] == shownRow[last]) --last;
        if (first < changed.left) changed.left = first;
        if (last > changed.right) changed.right = last;
        if (changed.top == gif.height) changed.top = y;
        changed.bottom = y;
    }
    return changed;
}

// The rectangle's pixels into gif.rectangle, those left as shown replaced by an index that
// no changed pixel uses. Returns that index, or NO_TRANSPARENT_COLOR when the changed
// pixels use all 256 (then every pixel is written as it is).
int buildRectangle(GifEncoder& gif, const GifPixelType* frame, const Rectangle& r) {
    const int width = r.right - r.left + 1;
    bool used[256] = {};
    for (int y = r.top; y <= r.bottom; ++y) {
        const GifPixelType* row = frame + y * gif.width;
        const GifPixelType* shownRow = gif.shown.data() + y * gif.width;
        for (int x = r.left; x <= r.right; ++x) {
            if (row[x] != shownRow[x]) used[row[x]] = true;
        }
    }
    int transparent = 0;
    while (transparent < 256 && used[transparent]) ++transparent;
    GifPixelType* out = gif.rectangle.data();
    for (int y = r.top; y <= r.bottom; ++y) {
        const GifPixelType* row = frame + y * gif.width;
        const GifPixelType* shownRow = gif.shown.data() + y * gif.width;
        for (int x = r.left; x <= r.right; ++x) {
            *out++ = transparent < 256 && row[x] == shownRow[x]
                         ? static_cast<GifPixelType>(transparent)
                         : row[x];
        }
        std::memcpy(gif.shown.data() + y * gif.width + r.left, row + r.left, width);
    }
    return transparent < 256 ? transparent : NO_TRANSPARENT_COLOR;
}

bool writeFrame(GifEncoder& gif, const GifPixelType* frame, const ColourTable& colours, int delayCs,
                std::string& error) {
    // The first frame is written whole: viewers show what no frame has drawn as
    // transparent (a web page's background), not as the screen's black.
    const bool first = !gif.screenWritten;
    if (first && !writeScreen(gif, colours, error)) return false;
    GifFileType* file = gif.file;

    // A frame whose colours differ from the palette in the header (the show keeps one
    // palette, so this is only a safeguard) brings its own and is written whole.
    const bool ownColours = !sameColours(colours, gif.globalColours);
    Rectangle r{0, 0, gif.width - 1, gif.height - 1};
    int transparent = NO_TRANSPARENT_COLOR;
    if (ownColours || first) {
        std::memcpy(gif.rectangle.data(), frame, gif.rectangle.size());
        std::memcpy(gif.shown.data(), frame, gif.shown.size());
    } else {
        r = changedRectangle(gif, frame);
        if (r.right < 0) r = Rectangle{0, 0, 0, 0};  // nothing changed: one pixel, as it was
        transparent = buildRectangle(gif, frame, r);
    }

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;  // the next frame's rectangle is drawn over this
    control.UserInputFlag = false;
    control.DelayTime = delayCs;
    control.TransparentColor = transparent;
    GifByteType controlBytes[4];
    const std::size_t controlSize = EGifGCBToExtension(&control, controlBytes);
    if (EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(controlSize),
                         controlBytes) == GIF_ERROR) {
        return failed(gif, file->Error, error);
    }
    ColorMapObject* map = ownColours ? makeColourMap(colours) : nullptr;
    if (ownColours && map == nullptr) return failed(gif, E_GIF_ERR_NOT_ENOUGH_MEM, error);
    const int width = r.right - r.left + 1;
    const int height = r.bottom - r.top + 1;
    const int result = EGifPutImageDesc(file, r.left, r.top, width, height, false, map);
    GifFreeMapObject(map);
    if (result == GIF_ERROR) return failed(gif, file->Error, error);
    for (int y = 0; y < height; ++y) {
        if (EGifPutLine(file, gif.rectangle.data() + y * width, width) == GIF_ERROR) {
            return failed(gif, file->Error, error);
        }
    }
    return true;
}

void freeEncoder(GifEncoder* gif) {
    if (gif->file != nullptr) EGifCloseFile(gif->file, nullptr);
    delete gif;
}

}  // namespace

GifEncoder* gifEncoderOpen(const OutputFile& file, int width, int height, int framesPerSecond,
                           std::string& error) {
    auto* gif = new GifEncoder;
    gif->descriptor = file.descriptor;
    int code = 0;
    gif->file = EGifOpen(gif, writeGifBytes, &code);
    if (gif->file == nullptr) {
        error = GifErrorString(code);
        delete gif;
        return nullptr;
    }
    gif->width = width;
    gif->height = height;
    gif->pacing = startGifPacing(framesPerSecond);
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    gif->pending.resize(pixels);
    gif->ready.resize(pixels);
    gif->shown.resize(pixels);
    gif->rectangle.resize(pixels);
    gif->output.reserve(kOutputBufferBytes + 256);
    return gif;
}

namespace {

// The pacing's step for a presented frame: the ready frame written when its delay is known,
// the pending frame made ready or dropped.
bool pacingStep(GifEncoder& gif, std::string& error) {
    const GifPacingStep step = gifPacingFramePresented(gif.pacing);
    if (step.writeReadyDelayCs > 0 &&
        !writeFrame(gif, gif.ready.data(), gif.readyColours, step.writeReadyDelayCs, error)) {
        return false;
    }
    if (step.pendingBecomesReady) {
        gif.ready.swap(gif.pending);
        gif.readyColours = gif.pendingColours;
    }
    return true;
}

}  // namespace

bool gifEncoderSkipFrame(GifEncoder* gif, std::string& error) {
    if (!pacingStep(*gif, error)) return false;
    gif->hasPending = true;  // a frame whose pixels the next step drops unseen
    return true;
}

bool gifEncoderAddFrame(GifEncoder* gif, const std::uint8_t* indices, const ColourTable& colours,
                        std::string& error) {
    if (!pacingStep(*gif, error)) return false;
    // Entries of the same colour (a palette ramp of 6-bit values repeats colours) are
    // written as one: fewer distinct indices make much longer LZW strings, and the
    // picture stays the same colour for colour.
    if (!gif->canonicalMade || !sameColours(colours, gif->canonicalFor)) {
        for (int i = 0; i < 256; ++i) {
            int first = 0;
            while (colours.red[first] != colours.red[i] ||
                   colours.green[first] != colours.green[i] ||
                   colours.blue[first] != colours.blue[i]) {
                ++first;
            }
            gif->canonical[i] = static_cast<std::uint8_t>(first);
        }
        gif->canonicalFor = colours;
        gif->canonicalMade = true;
    }
    for (std::size_t i = 0; i < gif->pending.size(); ++i) {
        gif->pending[i] = gif->canonical[indices[i]];
    }
    gif->pendingColours = colours;
    gif->hasPending = true;
    return true;
}

bool gifEncoderClose(GifEncoder* gif, std::string& error) {
    bool written = gif->hasPending;
    if (!written) error = "no frame to write";
    const GifPacingEnd end = gifPacingEnd(gif->pacing);
    if (written && end.readyDelayCs > 0) {
        written = writeFrame(*gif, gif->ready.data(), gif->readyColours, end.readyDelayCs, error);
    }
    if (written) {
        written =
            writeFrame(*gif, gif->pending.data(), gif->pendingColours, end.pendingDelayCs, error);
    }
    // The trailer goes into the buffer; then the buffer goes out.
    GifFileType* file = gif->file;
    gif->file = nullptr;
    int code = 0;
    if (EGifCloseFile(file, &code) == GIF_ERROR && written) written = failed(*gif, code, error);
    if (written && !flushOutput(*gif)) written = failed(*gif, E_GIF_ERR_WRITE_FAILED, error);
    freeEncoder(gif);
    return written;
}
