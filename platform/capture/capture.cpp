// What is captured and when: the check of the output files before the show, the screenshot
// at its end, and the recording, whose frames go through a queue to a thread of their own
// that scales them and feeds the encoder, so that the show's thread only copies a frame.
#include "platform/capture/capture.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/capture/encoders.h"
#include "platform/capture/gif_pacing.h"
#include "platform/capture/output_file.h"
#include "platform/capture/screenshot.h"
#include "platform/scaler.h"

namespace {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr int kScreenBytes = kScreenWidth * kScreenHeight;
// Frames the show may run ahead of the encoder (each 65 KB) before it waits for it.
constexpr int kQueuedFrames = 32;

bool anyCaptureFailed = false;

// A frame the recording keeps, after the presented frames dropped since the one before
// (counted only: their pixels are never copied).
struct QueuedFrame {
    std::int64_t droppedBefore = 0;
    std::uint8_t video[kScreenBytes];
    ColourTable colours;
};

// Nearest palette entries of the colours that the scaling mixes, cached: a blended row of
// a GIF takes the palette's closest colour.
struct PaletteMatch {
    ColourTable colours;
    std::uint32_t argb[256] = {};
    std::vector<std::uint32_t> keys;  // the colour cached in each slot, 0 for none
    std::vector<std::uint8_t> entries;
};

constexpr int kMatchSlotsBits = 16;

void startPaletteMatch(PaletteMatch& match, const ColourTable& colours) {
    match.colours = colours;
    buildArgbTable(colours, match.argb);
    match.keys.assign(std::size_t{1} << kMatchSlotsBits, 0);
    match.entries.assign(std::size_t{1} << kMatchSlotsBits, 0);
}

std::uint8_t nearestEntry(PaletteMatch& match, std::uint32_t argb) {
    const std::uint32_t key = argb | 0xff000000u;
    const std::uint32_t slot = (key * 2654435761u) >> (32 - kMatchSlotsBits);
    if (match.keys[slot] == key) return match.entries[slot];
    int best = 0;
    int bestDistance = 1 << 30;
    for (int i = 0; i < 256 && bestDistance > 0; ++i) {
        const int red =
            static_cast<int>((key >> 16) & 255) - static_cast<int>((match.argb[i] >> 16) & 255);
        const int green =
            static_cast<int>((key >> 8) & 255) - static_cast<int>((match.argb[i] >> 8) & 255);
        const int blue = static_cast<int>(key & 255) - static_cast<int>(match.argb[i] & 255);
        const int distance = red * red + green * green + blue * blue;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    match.keys[slot] = key;
    match.entries[slot] = static_cast<std::uint8_t>(best);
    return static_cast<std::uint8_t>(best);
}

struct Recorder {
    bool open = false;
    std::string path;  // as the user named it, for messages
    CaptureFormat format = CaptureFormat::unknown;
    OutputFile file;
    int scale = 1;
    CaptureSize size;
    GifEncoder* gif = nullptr;
    VideoEncoder* video = nullptr;
    std::int64_t framesAdded = 0;

    // The show's own: the latest presented frame, until the next one tells whether the
    // encoder keeps it (the encoders' pacing, mirrored), and the frames dropped since the
    // last kept one.
    std::vector<std::uint8_t> held;
    ColourTable heldColours;
    bool holding = false;
    std::int64_t dropped = 0;
    GifPacing gifPacing;
    VideoPace videoPace;

    std::thread worker;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<QueuedFrame> queue;
    int first = 0;  // the oldest frame waiting
    int waiting = 0;
    bool closing = false;

    // The worker's own: the first failure, and the buffers of the scaled picture.
    bool failed = false;
    std::string error;
    std::vector<std::uint32_t> argb;
    std::vector<std::uint8_t> indices;
    PaletteMatch match;
};

Recorder recorder;

// One frame, on the worker: scaled to the 4:3 picture, then encoded.
void encodeFrame(Recorder& r, const QueuedFrame& frame) {
    if (r.failed) return;
    for (std::int64_t i = 0; i < frame.droppedBefore; ++i) {
        if (r.format == CaptureFormat::gif) {
            if (!gifEncoderSkipFrame(r.gif, r.error)) {
                r.failed = true;
                return;
            }
        } else {
            videoEncoderSkipFrame(r.video);
        }
    }
    const int width = r.size.width;
    const int height = r.size.height;
    bool encoded = true;
    if (r.format == CaptureFormat::gif) {
        if (r.scale == 1) {
            // The screen itself: its palette indices, exactly as a scale-1 screenshot.
            encoded = gifEncoderAddFrame(r.gif, frame.video, frame.colours, r.error);
        } else {
            if (std::memcmp(&r.match.colours, &frame.colours, sizeof frame.colours) != 0 ||
                r.match.keys.empty()) {
                startPaletteMatch(r.match, frame.colours);
            }
            scalePicture(frame.video, r.match.argb, width, height, r.argb.data(), width);
            for (std::size_t i = 0; i < r.argb.size(); ++i) {
                r.indices[i] = nearestEntry(r.match, r.argb[i]);
            }
            encoded = gifEncoderAddFrame(r.gif, r.indices.data(), frame.colours, r.error);
        }
    } else {
        std::uint32_t argb[256];
        buildArgbTable(frame.colours, argb);
        scalePicture(frame.video, argb, width, height, r.argb.data(), width);
        encoded = videoEncoderAddFrame(r.video, r.argb.data(), r.error);
    }
    if (!encoded) r.failed = true;
}

void runWorker() {
    std::unique_lock<std::mutex> guard(recorder.lock);
    for (;;) {
        recorder.changed.wait(guard, [] { return recorder.waiting > 0 || recorder.closing; });
        if (recorder.waiting == 0) return;  // closing, and every frame done
        QueuedFrame& frame = recorder.queue[recorder.first];
        guard.unlock();
        encodeFrame(recorder, frame);
        guard.lock();
        recorder.first = (recorder.first + 1) % kQueuedFrames;
        --recorder.waiting;
        recorder.changed.notify_all();
    }
}

// The worker takes no signal meant for the show (the show's thread waits for them); a
// write into a closed pipe fails with EPIPE there (SIGPIPE is ignored).
void startWorker() {
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    for (int number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
        sigdelset(&all, number);
    }
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    recorder.worker = std::thread(runWorker);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void reportFailure(const char* what, const std::string& path, const std::string& reason) {
    platformReportError("cannot write the %s %s: %s", what,
                        platformQuotedPath(path.c_str()).c_str(), reason.c_str());
    anyCaptureFailed = true;
}

struct OutputCheck {
    const char* what;
    const std::string& path;
    CaptureFormat fallback;
};

bool formatAccepted(const OutputCheck& output) {
    const CaptureFormat format = captureFormatOfTarget(output.path, output.fallback);
    if (output.fallback == CaptureFormat::png) return format == CaptureFormat::png;
    return format == CaptureFormat::gif || format == CaptureFormat::mp4 ||
           format == CaptureFormat::webm;
}

// The targets as the check before the show found them, their folders held open, so that
// the files are written where the check looked and nowhere a later link leads.
struct PreparedOutputs {
    OutputFolders folders;
    std::vector<OutputTarget> targets;
};
PreparedOutputs prepared;

// The prepared target of path, or one prepared now (a file the check did not know of).
bool targetFor(const std::string& path, OutputTarget& target, std::string& error) {
    for (const OutputTarget& known : prepared.targets) {
        if (known.path == path) {
            target = known;
            return true;
        }
    }
    return outputTargetPrepare(target, path, prepared.folders, error);
}

using IdentityKey = std::tuple<dev_t, ino_t, std::string>;

IdentityKey keyOf(const OutputTarget& target) {
    const OutputIdentity identity = outputTargetIdentity(target);
    return {identity.device, identity.inode, identity.name};
}

// The null device takes the show's text and a recording alike without mixing them.
bool isNullDevice(const struct stat& status) {
    return S_ISCHR(status.st_mode) && major(status.st_rdev) == 1 && minor(status.st_rdev) == 3;
}

// Why the prepared target cannot be written beside the script and standard output; empty
// when it can.
std::string clashOf(const OutputTarget& target) {
    if (!target.inPlace && !target.existed) return {};
    struct stat output {};
    if (fstat(STDOUT_FILENO, &output) == 0 && output.st_dev == target.device &&
        output.st_ino == target.inode && !isNullDevice(output)) {
        return "it is standard output, where the show's text goes";
    }
    return {};
}

bool reportCheckFailure(const char* what, const std::string& path, const std::string& reason) {
    platformReportError("cannot write the %s %s: %s", what,
                        platformQuotedPath(path.c_str()).c_str(), reason.c_str());
    return false;
}

}  // namespace

CaptureSize captureSizeAt(int scale) {
    return CaptureSize{kScreenWidth * scale, 240 * scale};
}

int recordScaleFor(const PlatformOptions& options) {
    if (options.recordScale > 0) return options.recordScale;
    const CaptureFormat format = captureFormatOfTarget(options.recordPath, CaptureFormat::gif);
    return format == CaptureFormat::mp4 || format == CaptureFormat::webm ? 3 : 1;
}

bool captureFailed() {
    return anyCaptureFailed;
}

void captureMarkFailed() {
    anyCaptureFailed = true;
}

std::string listedScreenshotName(const std::string& screenshotPath, std::int64_t frame) {
    const std::string number = "-" + std::to_string(frame);
    constexpr std::size_t kSuffix = 4;  // ".png", in any case
    if (captureFormatOfName(screenshotPath) == CaptureFormat::png &&
        screenshotPath.size() > kSuffix) {
        const std::size_t stem = screenshotPath.size() - kSuffix;
        return screenshotPath.substr(0, stem) + number + screenshotPath.substr(stem);
    }
    return screenshotPath + number + ".png";
}

namespace {
bool checkOutputFiles(const PlatformOptions& options, const char* scriptPath);

// The largest scale at which each format's recording keeps up with a show paced at 70
// frames a second (bench/capture_bench, BM_RecordingPacedShow): VP9 takes 66 frames a
// second at scale 4 on a busy machine.
int fastestScaleOf(CaptureFormat format) {
    return format == CaptureFormat::webm ? 3 : 4;
}

// One line before the show when the recording will hold a paced show back.
void warnOfSlowRecording(const PlatformOptions& options) {
    if (options.recordPath.empty() || options.framesPerSecond <= 0) return;
    const CaptureFormat format = captureFormatOfTarget(options.recordPath, CaptureFormat::gif);
    const int scale = recordScaleFor(options);
    if (scale <= fastestScaleOf(format)) return;
    platformReportError(
        "the recording at scale %d will slow the show: it keeps the show's pace at "
        "--record-scale=%d or less",
        scale, fastestScaleOf(format));
}

}  // namespace

bool platformCheckOutputFiles(const PlatformOptions& options, const char* scriptPath) {
    if (!checkOutputFiles(options, scriptPath)) return false;
    warnOfSlowRecording(options);
    return true;
}

namespace {

bool checkOutputFiles(const PlatformOptions& options, const char* scriptPath) {
    prepared = PreparedOutputs{};
    const OutputCheck outputs[] = {
        {"screenshot", options.screenshotPath, CaptureFormat::png},
        {"recording", options.recordPath, CaptureFormat::gif},
    };
    OutputTarget targets[2];
    std::string errors[2];
    bool ready[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        if (outputs[i].path.empty()) continue;
        ready[i] = outputTargetPrepare(targets[i], outputs[i].path, prepared.folders, errors[i]);
    }
    if (ready[0] && ready[1] && keyOf(targets[0]) == keyOf(targets[1])) {
        platformReportError("the screenshot and the recording cannot both be written to %s",
                            platformQuotedPath(options.recordPath.c_str()).c_str());
        return false;
    }
    struct stat script {};
    const bool scriptKnown = scriptPath != nullptr && stat(scriptPath, &script) == 0;
    const auto isScript = [&](const OutputTarget& target) {
        return scriptKnown && (target.inPlace || target.existed) &&
               target.device == script.st_dev && target.inode == script.st_ino;
    };
    std::set<IdentityKey> taken;
    for (int i = 0; i < 2; ++i) {
        const OutputCheck& output = outputs[i];
        if (output.path.empty()) continue;
        if (ready[i] && isScript(targets[i])) {
            return reportCheckFailure(output.what, output.path, "it is the script");
        }
        if (!formatAccepted(output)) {
            return reportCheckFailure(output.what, output.path,
                                      output.fallback == CaptureFormat::png
                                          ? "a screenshot is a PNG file, its name must end in .png"
                                          : "a recording's name must end in .gif, .mp4 or .webm");
        }
        std::string error;
        const CaptureFormat format = captureFormatOfTarget(output.path, output.fallback);
        if ((format == CaptureFormat::mp4 || format == CaptureFormat::webm) &&
            !videoEncoderAvailable(format, error)) {
            return reportCheckFailure(output.what, output.path, error);
        }
        if (!ready[i]) return reportCheckFailure(output.what, output.path, errors[i]);
        const std::string clash = clashOf(targets[i]);
        if (!clash.empty()) return reportCheckFailure(output.what, output.path, clash);
        taken.insert(keyOf(targets[i]));
        prepared.targets.push_back(targets[i]);
    }
    if (options.screenshotFrames.empty() || options.screenshotPath.empty()) return true;
    if (targets[0].inPlace) {
        return reportCheckFailure(
            "screenshot", options.screenshotPath,
            "a device or a pipe has no neighbours to hold the screenshots of --screenshot-at");
    }
    for (const std::int64_t frame : options.screenshotFrames) {
        const std::string name = listedScreenshotName(options.screenshotPath, frame);
        OutputTarget target;
        std::string error;
        if (!outputTargetPrepare(target, name, prepared.folders, error)) {
            return reportCheckFailure("screenshot", name, error);
        }
        if (isScript(target)) return reportCheckFailure("screenshot", name, "it is the script");
        std::string clash = clashOf(target);
        if (clash.empty() && !taken.insert(keyOf(target)).second) {
            clash = "another output file of the show is the same file";
        }
        if (!clash.empty()) return reportCheckFailure("screenshot", name, clash);
        prepared.targets.push_back(std::move(target));
    }
    return true;
}

}  // namespace

bool writeScreenshot(const char* path, const std::uint8_t* video, const ColourTable& colours,
                     int scale, std::string& error) {
    OutputFile file;
    OutputTarget target;
    bool written = targetFor(path, target, error) && outputFileOpen(file, target, error);
    if (written && scale > 1) {
        const CaptureSize size = captureSizeAt(scale);
        std::uint32_t argb[256];
        buildArgbTable(colours, argb);
        std::vector<std::uint32_t> picture(static_cast<std::size_t>(size.width) * size.height);
        scalePicture(video, argb, size.width, size.height, picture.data(), size.width);
        written = writeRgbPng(file, picture.data(), size.width, size.height, error);
    } else if (written) {
        written = writePalettePng(file, video, colours, error);
    }
    if (written) return outputFileCommit(file, error);
    outputFileAbandon(file);
    return false;
}

void screenshotTake(const PlatformOptions& options, const std::uint8_t* video,
                    const ColourTable& colours) {
    if (options.screenshotPath.empty()) return;
    std::string error;
    if (!writeScreenshot(options.screenshotPath.c_str(), video, colours, options.screenshotScale,
                         error)) {
        reportFailure("screenshot", options.screenshotPath, error);
    }
}

void listedScreenshotTake(const PlatformOptions& options, std::int64_t frame,
                          const std::uint8_t* video, const ColourTable& colours) {
    const std::string name = listedScreenshotName(options.screenshotPath, frame);
    std::string error;
    if (!writeScreenshot(name.c_str(), video, colours, options.screenshotScale, error)) {
        reportFailure("screenshot", name, error);
    }
}

bool recorderOpen(const PlatformOptions& options) {
    if (recorder.open) return true;
    Recorder& r = recorder;
    r.path = options.recordPath;
    r.format = captureFormatOfTarget(options.recordPath, CaptureFormat::gif);
    r.scale = recordScaleFor(options);
    r.size = captureSizeAt(r.scale);
    // A scale-1 GIF holds the screen's own 320 x 200 indices, as the scale-1 screenshot does.
    if (r.format == CaptureFormat::gif && r.scale == 1)
        r.size = CaptureSize{kScreenWidth, kScreenHeight};
    r.failed = false;
    r.error.clear();
    std::string error;
    if (r.format == CaptureFormat::unknown || r.format == CaptureFormat::png) {
        reportFailure("recording", r.path, "a recording's name must end in .gif, .mp4 or .webm");
        return false;
    }
    OutputTarget target;
    if (!targetFor(r.path, target, error) || !outputFileOpen(r.file, target, error)) {
        reportFailure("recording", r.path, error);
        return false;
    }
    if (r.format == CaptureFormat::gif) {
        r.gif = gifEncoderOpen(r.file, r.size.width, r.size.height, options.framesPerSecond, error);
    } else {
        r.video = videoEncoderOpen(r.file, r.format, r.size.width, r.size.height,
                                   options.framesPerSecond, error);
    }
    if (r.gif == nullptr && r.video == nullptr) {
        outputFileAbandon(r.file);
        reportFailure("recording", r.path, error);
        return false;
    }
    const std::size_t pixels = static_cast<std::size_t>(r.size.width) * r.size.height;
    r.argb.resize(pixels);
    r.indices.resize(r.format == CaptureFormat::gif ? pixels : 0);
    r.match.keys.clear();
    r.queue.resize(kQueuedFrames);
    r.first = 0;
    r.waiting = 0;
    r.closing = false;
    r.framesAdded = 0;
    r.held.assign(kScreenBytes, 0);
    r.holding = false;
    r.dropped = 0;
    r.gifPacing = startGifPacing(options.framesPerSecond);
    r.videoPace = videoPaceFor(options.framesPerSecond);
    r.open = true;
    startWorker();
    return true;
}

namespace {

// Hands a frame the encoder keeps to the worker, waiting for room in the queue.
void queueFrame(Recorder& r, const std::uint8_t* video, const ColourTable& colours) {
    std::unique_lock<std::mutex> guard(r.lock);
    r.changed.wait(guard, [] { return recorder.waiting < kQueuedFrames; });
    QueuedFrame& slot = r.queue[(r.first + r.waiting) % kQueuedFrames];
    guard.unlock();
    slot.droppedBefore = r.dropped;
    r.dropped = 0;
    std::memcpy(slot.video, video, kScreenBytes);
    slot.colours = colours;
    guard.lock();
    ++r.waiting;
    r.changed.notify_all();
}

}  // namespace

void recorderAddFrame(const std::uint8_t* video, const ColourTable& colours) {
    Recorder& r = recorder;
    if (!r.open) return;
    // This frame decides whether the one before it is kept, as the encoder will decide.
    bool keepHeld = false;
    if (r.format == CaptureFormat::gif) {
        keepHeld = gifPacingFramePresented(r.gifPacing).pendingBecomesReady;
    } else {
        keepHeld = (r.framesAdded - 1) % r.videoPace.keep == 0;
    }
    if (r.holding) {
        if (keepHeld) {
            queueFrame(r, r.held.data(), r.heldColours);
        } else {
            ++r.dropped;
        }
    }
    std::memcpy(r.held.data(), video, kScreenBytes);
    r.heldColours = colours;
    r.holding = true;
    ++r.framesAdded;
}

void recorderClose(const ColourTable& colours) {
    Recorder& r = recorder;
    if (!r.open) return;
    if (r.framesAdded == 0) {
        // No frame was presented: the recording shows the blank screen of the mode.
        static const std::uint8_t blank[kScreenBytes] = {};
        recorderAddFrame(blank, colours);
    }
    // The last frame is always kept.
    queueFrame(r, r.held.data(), r.heldColours);
    r.holding = false;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        r.closing = true;
        r.changed.notify_all();
    }
    r.worker.join();
    std::string error = r.error;
    bool written = !r.failed;
    std::string closeError;
    const bool closed = r.gif != nullptr ? gifEncoderClose(r.gif, closeError)
                                         : videoEncoderClose(r.video, closeError);
    if (written && !closed) {
        written = false;
        error = closeError;
    }
    r.gif = nullptr;
    r.video = nullptr;
    if (written) {
        written = outputFileCommit(r.file, error);
    } else {
        outputFileAbandon(r.file);
    }
    r.open = false;
    r.queue.clear();
    r.queue.shrink_to_fit();
    if (!written) reportFailure("recording", r.path, error);
}
