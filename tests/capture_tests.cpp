// The captures' own rules: which kind of file a name asks for, which names are one file,
// the scaled screenshot as the window's picture, and a recording that fails part-way
// leaving the earlier file whole.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/capture/capture.h"
#include "platform/capture/output_file.h"
#include "platform/scaler/scaler.h"

namespace {

// Each test builds its own instance, so the files it writes live in a fresh directory and go away
// with everything in it when the scope ends, also after a failed ASSERT returns early. Paths built
// from it are dead after that.
struct TempDirectory {
    std::filesystem::path path;
    TempDirectory() {
        // mkdtemp writes the unique name over the six X characters, so the pattern has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/capture_tests.XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDirectory() { std::filesystem::remove_all(path); }
};

// A fixed pattern of 320 x 200 colour numbers in which neighbours differ, so that a shifted or
// swapped pixel shows. Bytes 0 to 3 are 0, 247, 238 and 230: for i = 2, 15838 >> 5 is 494, and the
// cast keeps 494 - 256. The largest product, about 507 million, still fits an int.
std::vector<std::uint8_t> testScreen() {
    std::vector<std::uint8_t> video(64000);
    for (int i = 0; i < 64000; ++i) video[i] = static_cast<std::uint8_t>((i * 7919) >> 5);
    return video;
}

// Components stay in 0..63. Red gives the low six bits of i and green the upper six, so no two of
// the 256 entries are alike, and the three channels run differently enough to show a swap. Entry
// 200 is red 8, green 50, blue 55.
ColourTable testColours() {
    ColourTable colours;
    for (int i = 0; i < 256; ++i) {
        colours.red[i] = static_cast<std::uint8_t>(i & 63);
        colours.green[i] = static_cast<std::uint8_t>((i >> 2) & 63);
        colours.blue[i] = static_cast<std::uint8_t>(63 - (i & 63));
    }
    return colours;
}

TEST(CaptureFormat, ByExtensionInAnyCaseElseByWhatALinkLeadsTo) {
    struct Case {
        const char* path;
        CaptureFormat expected;
    };
    // The extension is what follows a dot in the last path component: the dot in "dir.gif/name"
    // belongs to the directory, and plain "gif" has no dot at all.
    for (const Case c :
         {Case{"a.png", CaptureFormat::png}, Case{"A.PNG", CaptureFormat::png},
          Case{"x/show.gif", CaptureFormat::gif}, Case{"v.Mp4", CaptureFormat::mp4},
          Case{"v.webm", CaptureFormat::webm}, Case{"x.jpg", CaptureFormat::unknown},
          Case{"dir.gif/name", CaptureFormat::unknown}, Case{"gif", CaptureFormat::unknown}}) {
        EXPECT_EQ(captureFormatOfName(c.path), c.expected) << c.path;
    }
    TempDirectory directory;
    const auto real = directory.path / "real.mp4";
    // The temporary stream closes at the end of this statement, so the file exists in full before
    // the link to it is made and followed.
    std::ofstream(real) << "x";
    const auto link = directory.path / "link";
    std::filesystem::create_symlink(real, link);
    // The link's own name has no extension, so mp4 can only come from the file it leads to; gif
    // would mean that the fallback had been used too early.
    EXPECT_EQ(captureFormatOfTarget(link.string(), CaptureFormat::gif), CaptureFormat::mp4);
    // A device without an extension gets the fallback; a new name without one gets none.
    EXPECT_EQ(captureFormatOfTarget("/dev/null", CaptureFormat::gif), CaptureFormat::gif);
    EXPECT_EQ(captureFormatOfTarget((directory.path / "new").string(), CaptureFormat::gif),
              CaptureFormat::unknown);
    EXPECT_TRUE(sameOutputFile(link.string(), real.string()));
    // Neither spelling of n.gif exists on disk, so they have to be matched by path, not by
    // comparing two existing files.
    EXPECT_TRUE(sameOutputFile((directory.path / "n.gif").string(),
                               (directory.path / "." / "n.gif").string()));
    EXPECT_FALSE(sameOutputFile((directory.path / "n.gif").string(), real.string()));
}

// The scaled screenshot is the scaler's reference picture of the screen, pixel for pixel.
TEST(Screenshot, ScaledIsTheWindowsPicture) {
    TempDirectory directory;
    const std::vector<std::uint8_t> video = testScreen();
    const ColourTable colours = testColours();
    for (const int scale : {2, 3}) {
        SCOPED_TRACE(scale);
        const std::string path = (directory.path / "shot.png").string();
        std::string error;
        ASSERT_TRUE(writeScreenshot(path.c_str(), video.data(), colours, scale, error)) << error;
        // libpng's simplified reader wants a zeroed structure with its version field set before
        // the first call.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0);
        // This has to come before the next assignment: until then format describes the file
        // itself, afterwards it is the layout asked of libpng.
        EXPECT_EQ(image.format & PNG_FORMAT_FLAG_COLORMAP, 0u);  // RGB, not a palette
        image.format = PNG_FORMAT_RGB;
        const int width = static_cast<int>(image.width);
        const int height = static_cast<int>(image.height);
        ASSERT_EQ(width, 320 * scale);
        ASSERT_EQ(height, 240 * scale);
        // PNG_IMAGE_SIZE depends on the format chosen above: three bytes a pixel, so 640 x 480 x 3
        // = 921,600 at scale 2.
        std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
        ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0);
        std::uint32_t argb[256];
        buildArgbTable(colours, argb);
        std::vector<std::uint32_t> expected(static_cast<std::size_t>(width) * height);
        scalePictureReference(video.data(), argb, width, height, expected.data(), width);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // Packs the three bytes as opaque 0xAARRGGBB, the form of the expected pixels.
            const std::uint32_t got =
                0xff000000u | rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
            // ASSERT stops at the first wrong pixel; EXPECT could print hundreds of thousands of
            // failures.
            ASSERT_EQ(got, expected[i]) << "pixel " << i % width << ", " << i / width;
        }
    }
}

// A recording that hits a file-size limit half-way: the earlier file of that name stays
// whole, nothing is left beside it, and the failure counts for the exit status.
TEST(RecorderDeathTest, AFailedRecordingKeepsTheEarlierFile) {
    for (const char* name : {"show.gif", "show.mp4", "show.webm"}) {
        SCOPED_TRACE(name);
        TempDirectory directory;
        const std::string path = (directory.path / name).string();
        std::ofstream(path) << "earlier";
        // The statement runs in a child process, so the size limit and the ignored signal do not
        // reach the other tests. With SIGXFSZ ignored, a write past 20,000 bytes fails with "File
        // too large" instead of killing the child. Status 3 means the recorder did not open, 4
        // that no failure was noted.
        EXPECT_EXIT(
            {
                signal(SIGXFSZ, SIG_IGN);
                rlimit small{};
                small.rlim_cur = small.rlim_max = 20000;
                setrlimit(RLIMIT_FSIZE, &small);
                PlatformOptions options;
                options.framesPerSecond = 50;
                options.recordPath = path;
                options.recordScale = 2;
                if (!recorderOpen(options)) std::exit(3);
                const ColourTable colours = testColours();
                std::vector<std::uint8_t> video = testScreen();
                for (int n = 0; n < 30; ++n) {
                    // Changes one more pixel before each frame, so no frame equals the one before
                    // it.
                    video[n * 100] ^= 0x55;
                    recorderAddFrame(video.data(), colours);
                }
                recorderClose(colours);
                std::exit(captureFailed() ? 0 : 4);
            },
            testing::ExitedWithCode(0), "cannot write the recording .*File too large");
        std::ifstream kept(path);
        std::string text;
        std::getline(kept, text);
        EXPECT_EQ(text, "earlier");
        // Counts every entry in the directory, so a leftover temporary file of whatever name fails
        // the test.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path),
                                std::filesystem::directory_iterator()),
                  1)
            << "something was left beside the recording";
    }
}

}  // namespace
