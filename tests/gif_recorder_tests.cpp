// The GIF recording: which frames are kept and for how long at each pace, and the file as
// independent decoders (Debian's Python imaging library, giflib's decoder) read it back.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/capture/capture.h"
#include "platform/capture/encoders.h"
#include "platform/capture/gif_pacing.h"
#include "platform/capture/output_file.h"

namespace {

// Tests GIF recording at three levels: the pacing arithmetic alone, the encoder writing a file,
// and the recorder with its error messages. Synthetic numbered frames go through the encoder, and
// the file is then decoded by Python's imaging library or giflib and compared with the same frames
// generated again. Because frames and colours are all distinct, a match shows which frame was kept
// and that its indices survived. Tests that need Python or /dev/full are skipped where these are
// missing.
constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kScreenBytes = kWidth * kHeight;
constexpr char kPython[] = "/usr/bin/python3";

// Prints the size, the loop count and the frame count, then each frame's duration in
// milliseconds, and writes each frame's RGB bytes to DIR/frame<N>.rgb.
constexpr char kReadGif[] = R"(
import sys
from PIL import Image
path, out = sys.argv[1], sys.argv[2]
im = Image.open(path)
print(im.format, im.size[0], im.size[1], im.info.get('loop'), im.n_frames)
for n in range(im.n_frames):
    im.seek(n)
    print(im.info.get('duration'))
    with open('%s/frame%d.rgb' % (out, n), 'wb') as f:
        f.write(im.convert('RGB').tobytes())
)";

// Gives a test its own directory for the GIF, the Python script and the decoded frames. The
// destructor also runs when an ASSERT leaves the test early, so nothing stays behind.
struct TempDirectory {
    std::filesystem::path path;
    TempDirectory() {
        char pattern[] = "/tmp/gif_recorder_tests.XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDirectory() { std::filesystem::remove_all(path); }
};

// Distinct colours for all 256 entries, so that equal RGB means equal indices.
ColourTable distinctColours() {
    ColourTable colours;
    for (int i = 0; i < 256; ++i) {
        colours.red[i] = static_cast<std::uint8_t>(i & 63);
        // The index's top two bits become 0, 21, 42 or 63, and red carries the other six. Entry
        // 200 is 3 * 64 + 8, so it gets red 8, green 63 and blue 55.
        colours.green[i] = static_cast<std::uint8_t>((i >> 6) * 21);
        colours.blue[i] = static_cast<std::uint8_t>(63 - (i & 63));
    }
    return colours;
}

// Frame n: a background that changes slowly, a square that moves, and the frame number in
// the first pixels, so that every frame differs from every other.
std::vector<std::uint8_t> showFrame(int n) {
    std::vector<std::uint8_t> video(kScreenBytes);
    for (int y = 0; y < kHeight; ++y) {
        // The background uses only indices 0 to 3 and shifts by one every eight frames, so most
        // neighbouring frames differ in few pixels.
        for (int x = 0; x < kWidth; ++x) video[y * kWidth + x] = (x / 40 + y / 25 + n / 8) % 4;
    }
    for (int y = 50; y < 80; ++y) {
        // The square moves three pixels a frame and wraps round within its row: in frame 100 it
        // covers columns 300 to 319 and then 0 to 9.
        for (int x = 0; x < 30; ++x) video[y * kWidth + (n * 3 + x) % kWidth] = 255;
    }
    // Written last, so that neither background nor square can hide the number. Frame 300 is stored
    // as 44 and 1, because 300 = 256 + 44.
    video[0] = static_cast<std::uint8_t>(n & 255);
    video[1] = static_cast<std::uint8_t>(n >> 8);
    return video;
}

std::vector<std::uint8_t> expandToRgb(const std::vector<std::uint8_t>& video,
                                      const ColourTable& colours) {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(video.size() * 3);
    for (const std::uint8_t index : video) {
        // The order red, green, blue is that of the bytes Python writes for an RGB image, so the
        // two buffers can be compared directly.
        rgb.push_back(expandColour6To8(colours.red[index]));
        rgb.push_back(expandColour6To8(colours.green[index]));
        rgb.push_back(expandColour6To8(colours.blue[index]));
    }
    return rgb;
}

struct DecodedGif {
    std::string format;
    int width = 0, height = 0, frames = 0;
    // Kept as text because the script prints None when the file has no loop count, which would not
    // parse as a number.
    std::string loop;
    std::vector<int> durationsMs;
    std::vector<std::vector<std::uint8_t>> rgb;
};

// Writes the script into the directory, runs it on the GIF, and takes the figures from its output
// and the pixels from the frame files. Returns false if Python cannot be started or ends with an
// error. A second call with the same directory overwrites the frame files of the first.
bool decodeWithPython(const std::filesystem::path& gif, const std::filesystem::path& directory,
                      DecodedGif& decoded) {
    const std::filesystem::path script = directory / "read_gif.py";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before Python starts.
    std::ofstream(script) << kReadGif;
    const std::string command = std::string(kPython) + " " + script.string() + " " + gif.string() +
                                " " + directory.string();
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
    // pclose waits for Python to end, so the frame files are finished before they are read below.
    if (pclose(pipe) != 0) return false;
    std::istringstream lines(text);
    lines >> decoded.format >> decoded.width >> decoded.height >> decoded.loop >> decoded.frames;
    for (int n = 0; n < decoded.frames; ++n) {
        int duration = -1;
        lines >> duration;
        decoded.durationsMs.push_back(duration);
        std::ifstream frame(directory / ("frame" + std::to_string(n) + ".rgb"), std::ios::binary);
        // Stream buffer iterators take every byte as it is; formatted reading would skip those
        // that look like white space.
        decoded.rgb.emplace_back(std::istreambuf_iterator<char>(frame),
                                 std::istreambuf_iterator<char>());
    }
    return true;
}

bool pythonImagingAvailable() {
    // The command gives a status other than 0 both when the library is missing and when the
    // interpreter itself is.
    return std::system((std::string(kPython) + " -c 'import PIL' 2>/dev/null").c_str()) == 0;
}

// The GIF encoder itself, at the screen's own 320 x 200, as the recorder gives it at scale
// 1: every index is kept as given, which the checks below rely on.
void recordShow(const std::filesystem::path& gif, int framesPerSecond, int frames,
                const ColourTable& colours) {
    OutputFile file;
    std::string error;
    // An ASSERT leaves only this function, not the test that called it; the caller goes on and
    // then fails on the file it reads.
    ASSERT_TRUE(outputFileOpen(file, gif.string(), error)) << error;
    GifEncoder* encoder = gifEncoderOpen(file, kWidth, kHeight, framesPerSecond, error);
    ASSERT_NE(encoder, nullptr) << error;
    for (int n = 0; n < frames; ++n) {
        ASSERT_TRUE(gifEncoderAddFrame(encoder, showFrame(n).data(), colours, error)) << error;
    }
    // Closing comes before committing, because the delays of the last frames are settled only when
    // the show ends.
    ASSERT_TRUE(gifEncoderClose(encoder, error)) << error;
    ASSERT_TRUE(outputFileCommit(file, error)) << error;
}

// The delays of the GIF frames that the pacing gives for a show of frames at the pace.
std::vector<int> pacedDelays(int framesPerSecond, int frames) {
    GifPacing pacing = startGifPacing(framesPerSecond);
    std::vector<int> delays;
    for (int n = 0; n < frames; ++n) {
        const GifPacingStep step = gifPacingFramePresented(pacing);
        // A delay of 0 means that this step completes no GIF frame.
        if (step.writeReadyDelayCs > 0) delays.push_back(step.writeReadyDelayCs);
    }
    const GifPacingEnd end = gifPacingEnd(pacing);
    // Up to two frames are still open at the end: one that may be ready, and the pending one,
    // which always counts.
    if (end.readyDelayCs > 0) delays.push_back(end.readyDelayCs);
    delays.push_back(end.pendingDelayCs);
    return delays;
}

TEST(GifPacing, KeepsTheShowsLengthAndNoDelayBelowTwoHundredths) {
    struct Case {
        int framesPerSecond, frames, expectGifFrames;
    };
    for (const Case c :
         {Case{50, 100, 100}, Case{35, 70, 70}, Case{70, 700, 399}, Case{0, 700, 399},
          Case{70, 71, 40}, Case{100, 100, 50}, Case{10000, 1000, 5}, Case{10000, 1001, 5},
          Case{1, 3, 3}, Case{70, 1, 1}, Case{70, 2, 1}, Case{24, 48, 48}, Case{60, 1, 1}}) {
        SCOPED_TRACE(std::to_string(c.framesPerSecond) + " fps, " + std::to_string(c.frames));
        // A pace of 0 has no frame time of its own and is reckoned as 70 frames a second, so the
        // cases 0 and 70 with 700 frames expect the same 399.
        const int fps = c.framesPerSecond > 0 ? c.framesPerSecond : 70;
        const std::vector<int> delays = pacedDelays(c.framesPerSecond, c.frames);
        long long total = 0;
        for (const int delay : delays) {
            EXPECT_GE(delay, kGifShortestDelayCs);
            total += delay;
        }
        // The show's length in hundredths, to the nearest (or the shortest delay).
        const long long showCs = (200LL * c.frames + fps) / (2LL * fps);
        // One frame at 70 a second lasts 1.43 hundredths, which rounds to 1 and is raised to 2.
        // Two frames last 2.86, which rounds to 3 and leaves room for only one GIF frame.
        EXPECT_EQ(total, std::max<long long>(showCs, kGifShortestDelayCs));
        EXPECT_EQ(static_cast<int>(delays.size()), c.expectGifFrames);
        // Frames are dropped evenly: the delays differ by at most one hundredth, apart from
        // the last, which may have taken in a remainder shorter than the shortest delay.
        if (delays.size() > 2) {
            // The range stops before the last delay, which has its own looser bound below.
            const auto [shortest, longest] = std::minmax_element(delays.begin(), delays.end() - 1);
            EXPECT_LE(*longest - *shortest, 1);
            EXPECT_LE(delays.back(), *longest + kGifShortestDelayCs - 1);
        }
    }
}

TEST(GifRecorder, EveryFrameKeptAtFiftyAndThirtyFiveFramesASecond) {
    if (!pythonImagingAvailable()) GTEST_SKIP() << "no Python imaging library";
    const ColourTable colours = distinctColours();
    // At 50 a second a frame lasts exactly two hundredths, and at 35 about 2.86, so neither pace
    // forces a frame to be dropped.
    for (const int fps : {50, 35}) {
        SCOPED_TRACE(std::to_string(fps) + " fps");
        TempDirectory directory;
        const std::filesystem::path gif = directory.path / "show.gif";
        const int frames = 40;
        recordShow(gif, fps, frames, colours);
        DecodedGif decoded;
        ASSERT_TRUE(decodeWithPython(gif, directory.path, decoded));
        EXPECT_EQ(decoded.format, "GIF");
        EXPECT_EQ(decoded.width, kWidth);
        EXPECT_EQ(decoded.height, kHeight);
        EXPECT_EQ(decoded.loop, "0");  // for ever
        ASSERT_EQ(decoded.frames, frames);
        int totalMs = 0;
        for (int n = 0; n < frames; ++n) {
            EXPECT_GE(decoded.durationsMs[n], 20);
            totalMs += decoded.durationsMs[n];
            ASSERT_EQ(decoded.rgb[n], expandToRgb(showFrame(n), colours)) << "frame " << n;
        }
        // Rounds to milliseconds, then cuts to whole hundredths. At 35 a second, 40017 / 35 gives
        // 1143 and so 1140 ms; at 50 the total is 800 ms.
        EXPECT_EQ(totalMs, (frames * 1000 + fps / 2) / fps / 10 * 10);
    }
}

TEST(GifRecorder, FasterPacesDropFramesInOrderAndEndOnTheLastFrame) {
    if (!pythonImagingAvailable()) GTEST_SKIP() << "no Python imaging library";
    const ColourTable colours = distinctColours();
    for (const int fps : {70, 0}) {
        SCOPED_TRACE(std::to_string(fps) + " fps");
        TempDirectory directory;
        const std::filesystem::path gif = directory.path / "show.gif";
        const int frames = 70;  // one second at the nominal pace
        recordShow(gif, fps, frames, colours);
        DecodedGif decoded;
        ASSERT_TRUE(decodeWithPython(gif, directory.path, decoded));
        EXPECT_EQ(decoded.width, kWidth);
        EXPECT_EQ(decoded.loop, "0");
        EXPECT_EQ(decoded.frames, 39);
        int totalMs = 0;
        for (const int duration : decoded.durationsMs) {
            EXPECT_GE(duration, 20);
            totalMs += duration;
        }
        EXPECT_EQ(totalMs, 1000);
        // Each GIF frame is one of the presented frames, later than the one before.
        std::vector<std::vector<std::uint8_t>> presented;
        for (int n = 0; n < frames; ++n) presented.push_back(expandToRgb(showFrame(n), colours));
        int last = -1;
        for (int g = 0; g < decoded.frames; ++g) {
            // The search starts after the previous match, so a repeated or earlier frame finds no
            // partner, runs to the end and fails the check below.
            int match = last + 1;
            while (match < frames && presented[match] != decoded.rgb[g]) ++match;
            ASSERT_LT(match, frames) << "GIF frame " << g << " is no later presented frame";
            last = match;
        }
        // The final picture of the show must survive the dropping, so the last match has to be
        // frame 69.
        EXPECT_EQ(last, frames - 1);
    }
}

TEST(GifRecorder, GiflibReadsTheLoopBlockDelaysAndIndices) {
    const ColourTable colours = distinctColours();
    TempDirectory directory;
    const std::filesystem::path gif = directory.path / "show.gif";
    recordShow(gif, 25, 5, colours);

    int error = 0;
    GifFileType* file = DGifOpenFileName(gif.c_str(), &error);
    ASSERT_NE(file, nullptr) << GifErrorString(error);
    // DGifSlurp reads the whole file into memory; the saved images and extension blocks used below
    // exist only after it succeeds.
    ASSERT_EQ(DGifSlurp(file), GIF_OK) << GifErrorString(file->Error);
    EXPECT_EQ(file->SWidth, kWidth);
    EXPECT_EQ(file->SHeight, kHeight);
    ASSERT_NE(file->SColorMap, nullptr);
    EXPECT_EQ(file->SColorMap->ColorCount, 256);
    EXPECT_EQ(file->SColorMap->Colors[255].Red, expandColour6To8(colours.red[255]));
    EXPECT_EQ(file->SColorMap->Colors[255].Green, expandColour6To8(colours.green[255]));
    ASSERT_EQ(file->ImageCount, 5);

    bool loopFound = false;
    for (int i = 0; i < file->ImageCount; ++i) {
        const SavedImage& image = file->SavedImages[i];
        // Stops one short of the end because the loop count is read from the block after the one
        // that matches.
        for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            // The block's bytes have no terminating null, so the length is checked first and the
            // string is built from exactly 11 bytes.
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::string(reinterpret_cast<char*>(block.Bytes), 11) == "NETSCAPE2.0") {
                const ExtensionBlock& data = image.ExtensionBlocks[e + 1];
                // The block holds the number 1 and then the loop count, low byte first; a count of
                // 0 means repeating for ever.
                loopFound = data.ByteCount == 3 && data.Bytes[0] == 1 && data.Bytes[1] == 0 &&
                            data.Bytes[2] == 0;
            }
        }
        GraphicsControlBlock control{};
        ASSERT_EQ(DGifSavedExtensionToGCB(file, i, &control), GIF_OK);
        EXPECT_EQ(control.DelayTime, 4);  // 25 frames a second
        // The first frame is whole and opaque; later ones leave unchanged pixels
        // transparent, with an index that no changed pixel uses.
        if (i == 0) {
            EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
        }
        if (i > 0) {
            EXPECT_NE(control.TransparentColor, NO_TRANSPARENT_COLOR);
            // No frame is dropped at 25 a second, so GIF image i follows directly on show frame i
            // - 1.
            const std::vector<std::uint8_t> before = showFrame(i - 1);
            const std::vector<std::uint8_t> now = showFrame(i);
            const GifImageDesc& place = file->SavedImages[i].ImageDesc;
            for (int y = 0; y < place.Height; ++y) {
                for (int x = 0; x < place.Width; ++x) {
                    // A later image may cover only part of the screen, so its own coordinates are
                    // shifted by its corner. With Left 10 and Top 50, x 2 and y 1 give 51 * 320 +
                    // 12 = 16332.
                    const int at = (place.Top + y) * kWidth + place.Left + x;
                    const int written = file->SavedImages[i].RasterBits[y * place.Width + x];
                    // A transparent pixel lets the earlier frame show through, and any other
                    // replaces it; both ways the result must be the new frame.
                    ASSERT_EQ(written == control.TransparentColor ? before[at] : written, now[at]);
                }
            }
        }
    }
    EXPECT_TRUE(loopFound);

    // The first frame is whole and holds the indices as given.
    const SavedImage& first = file->SavedImages[0];
    // The size is asserted before the comparison below, which reads kScreenBytes bytes and would
    // run past a smaller image.
    ASSERT_EQ(first.ImageDesc.Width, kWidth);
    ASSERT_EQ(first.ImageDesc.Height, kHeight);
    const std::vector<std::uint8_t> video = showFrame(0);
    EXPECT_EQ(std::vector<std::uint8_t>(first.RasterBits, first.RasterBits + kScreenBytes), video);
    // This frees the saved images too, so the reference to the first one must not be used
    // afterwards.
    DGifCloseFile(file, &error);
}

TEST(GifRecorder, NoFramesGiveTheBlankScreenAndUnchangedFramesStayValid) {
    if (!pythonImagingAvailable()) GTEST_SKIP() << "no Python imaging library";
    TempDirectory directory;
    const ColourTable colours = distinctColours();

    // The recorder with no frame: one frame, the blank screen, at the screen's own size.
    const std::filesystem::path empty = directory.path / "empty.gif";
    PlatformOptions options;
    options.recordPath = empty.string();
    ASSERT_TRUE(recorderOpen(options));
    // With no frame added, the colours given here are the only ones the recorder has for its blank
    // picture.
    recorderClose(colours);
    DecodedGif decoded;
    ASSERT_TRUE(decodeWithPython(empty, directory.path, decoded));
    EXPECT_EQ(decoded.frames, 1);
    EXPECT_EQ(decoded.width, 320);
    EXPECT_EQ(decoded.height, 200);
    ASSERT_EQ(decoded.rgb.size(), 1u);
    // Entry 0's colour everywhere: the blank screen of the mode.
    EXPECT_EQ(decoded.rgb[0], expandToRgb(std::vector<std::uint8_t>(320 * 200, 0), colours));

    // The same frame over and over: each GIF frame after the first is one unchanged pixel.
    const std::filesystem::path still = directory.path / "still.gif";
    OutputFile file;
    std::string error;
    ASSERT_TRUE(outputFileOpen(file, still.string(), error));
    // At 50 a second each frame fills the shortest delay exactly, so the ten equal frames give ten
    // GIF frames.
    GifEncoder* encoder = gifEncoderOpen(file, kWidth, kHeight, 50, error);
    const std::vector<std::uint8_t> frame = showFrame(3);
    for (int n = 0; n < 10; ++n)
        ASSERT_TRUE(gifEncoderAddFrame(encoder, frame.data(), colours, error));
    ASSERT_TRUE(gifEncoderClose(encoder, error));
    ASSERT_TRUE(outputFileCommit(file, error));
    DecodedGif stills;
    ASSERT_TRUE(decodeWithPython(still, directory.path, stills));
    ASSERT_EQ(stills.frames, 10);
    for (const auto& rgb : stills.rgb) EXPECT_EQ(rgb, expandToRgb(frame, colours));
    // Ten whole screens are 640000 bytes of indices, so the limit catches unchanged frames being
    // stored in full.
    EXPECT_LT(std::filesystem::file_size(still), 80000u);
}

TEST(GifRecorder, UnwritableFileIsReportedOnceAndFramesAreIgnored) {
    PlatformOptions options;
    options.recordPath = "/nonexistent-directory/show.gif";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(recorderOpen(options));
    // Adding and closing after a failed open must do nothing; the exact comparison below would
    // show a second message from either.
    recorderAddFrame(showFrame(0).data(), distinctColours());
    recorderClose(distinctColours());
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_EQ(error,
              "smokedots: cannot write the recording '/nonexistent-directory/show.gif': No such "
              "file or directory\n");
}

TEST(GifRecorder, WriteErrorsEndTheRecordingWithOneLine) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    PlatformOptions options;
    options.recordPath = "/dev/full";
    // Opening /dev/full succeeds and only writing to it fails, so the error arises during the
    // recording and not here.
    ASSERT_TRUE(recorderOpen(options));
    testing::internal::CaptureStderr();
    for (int n = 0; n < 200; ++n) recorderAddFrame(showFrame(n).data(), distinctColours());
    recorderClose(distinctColours());
    const std::string error = testing::internal::GetCapturedStderr();
    // Frames may still arrive after the first failed write, yet one line break means that it was
    // reported once.
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
    // system's reason open.
    EXPECT_EQ(error.rfind("smokedots: cannot write the recording '/dev/full': ", 0), 0u) << error;
}

}  // namespace
