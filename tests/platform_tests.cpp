// The platform's arithmetic and parsing, fed with made-up inputs: ticks, colours, key
// sequences and frame deadlines; and the services whose state a child process can hold:
// the frame limit, signals and the screenshot's failure.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/capture/capture.h"
#include "platform/capture/screenshot.h"
#include "platform/colour.h"
#include "platform/frame_pacing.h"
#include "platform/native/key_sequence.h"
#include "platform/platform.h"
#include "platform/tick_clock.h"

namespace {

constexpr std::int64_t kSecondNs = 1'000'000'000;
// At ten seconds to 182 ticks the rate is exact, so a whole day comes out as a whole number with
// no rounding. The midnight test uses it as the boundary that the count must pass without starting
// again.
constexpr std::uint32_t kTicksPerDay = 1'572'480;  // 86,400 s at 18.2 ticks a second

// The start of day and the elapsed time are added before the conversion, and the sum is rounded
// down: 10 s gives 182 ticks whichever argument carries it, and one nanosecond less gives 181. A
// negative sum must give 0, since the result is unsigned and would otherwise come out as a huge
// count.
TEST(Ticks, CountFromMidnightAt18Point2PerSecond) {
    struct Case {
        std::int64_t startNs;
        std::int64_t elapsedNs;
        std::uint32_t ticks;
    } cases[] = {
        {0, 0, 0},
        {0, kSecondNs, 18},               // 18.2 rounded down
        {0, 10 * kSecondNs, 182},         // exact on whole tenths of ticks
        {10 * kSecondNs, 0, 182},         // the start counts like elapsed time
        {0, 10 * kSecondNs - 1, 181},     // just before a tick
        {3600 * kSecondNs, 0, 65'520},    // 01:00
        {-5 * kSecondNs, -kSecondNs, 0},  // clock trouble counts as nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ticksAt(c.startNs, c.elapsedNs), c.ticks)
            << "start " << c.startNs << " elapsed " << c.elapsedNs;
    }
}

TEST(Ticks, GoOnPastMidnightAndWrapAt32Bits) {
    // The start stays at 86,399 s for both calls and only the elapsed time moves, as it would for
    // a program that is left running over midnight.
    const std::int64_t oneSecondToMidnight = kNanosecondsPerDay - kSecondNs;
    const std::uint32_t before = ticksAt(oneSecondToMidnight, 0);
    const std::uint32_t after = ticksAt(oneSecondToMidnight, 2 * kSecondNs);
    EXPECT_EQ(before, 1'572'461u);  // 86,399 s: 1,572,461.8 ticks
    EXPECT_EQ(after, 1'572'498u);   // 86,401 s: past a day's 1,572,480, not started again
    EXPECT_GT(after, kTicksPerDay);
    // 2^32 ticks later the register has come round to the same value.
    // The first nanosecond at which 2^32 ticks have passed: 2^32 * 10 s / 182, rounded up.
    const unsigned __int128 cycleTimesTen =
        (static_cast<unsigned __int128>(1) << 32) * 10 * static_cast<unsigned __int128>(kSecondNs);
    // The product 2^32 * 10^10 is about 4.3 * 10^19, more than 64 bits hold, so it is formed in
    // 128 bits. Adding 181 before dividing by 182 rounds up. The quotient, about 2.4 * 10^17 ns or
    // some 2,731 days, fits the signed 64-bit argument again.
    const auto fullCycleNs = static_cast<std::int64_t>((cycleTimesTen + 181) / 182);
    // One nanosecond before the cycle is complete the register still shows its highest value, and
    // at the rounded-up instant it shows 0. Ten seconds on it reads 182, so counting continues
    // normally after the wrap.
    EXPECT_EQ(ticksAt(0, fullCycleNs - 1), 0xffffffffu);
    EXPECT_EQ(ticksAt(0, fullCycleNs), 0u);
    EXPECT_EQ(ticksAt(0, fullCycleNs + 10 * kSecondNs), 182u);
}

// The scale is 255/63, so 63 reaches full 255, where a plain shift by two bits would stop at 252.
// For example 31 gives 125.48, hence 125, and 32 gives 129.52, hence 130. Inputs above 63 are
// masked first: 127 becomes 63 and then 255.
TEST(Colour, SixBitValuesExpandToEightRoundedToNearest) {
    struct Case {
        std::uint8_t value6;
        std::uint8_t value8;
    } cases[] = {{0, 0},    {1, 4},    {31, 125}, {32, 130},
                 {62, 251}, {63, 255}, {64, 0},  // the DAC keeps the low 6 bits
                 {127, 255}};
    for (const Case& c : cases) {
        // The value is widened to int for the message because a stream prints a std::uint8_t as a
        // character.
        EXPECT_EQ(expandColour6To8(c.value6), c.value8) << int{c.value6};
    }
}

// Each entry is packed as alpha, red, green, blue from the top byte down, with alpha fully opaque.
// The components set here are 63, 32 and 1, which expand to 0xff, 0x82 and 0x04. The components
// that are not set are expected to be zero, so entry 0 comes out as opaque black.
TEST(Colour, ArgbTableConvertsIndicesThroughTheColourTable) {
    ColourTable colours;
    colours.red[1] = 63;
    colours.green[2] = 32;
    colours.blue[255] = 1;
    std::uint32_t argb[256];
    buildArgbTable(colours, argb);
    EXPECT_EQ(argb[0], 0xff000000u);
    EXPECT_EQ(argb[1], 0xffff0000u);
    EXPECT_EQ(argb[2], 0xff008200u);
    EXPECT_EQ(argb[255], 0xff000004u);
    // The indices are out of order and include both ends of the table, so a result copied by
    // position instead of looked up by index would fail.
    const std::uint8_t indices[] = {255, 0, 2, 1};
    std::uint32_t out[4] = {};
    convertIndicesToArgb(indices, 4, argb, out);
    EXPECT_EQ(out[0], argb[255]);
    EXPECT_EQ(out[1], argb[0]);
    EXPECT_EQ(out[2], argb[2]);
    EXPECT_EQ(out[3], argb[1]);
}

// Converting only what changed gives the picture a whole conversion gives, whichever
// pixels change: none, one at either end of a group, a whole group, every pixel, and the
// pixels after the last whole group.
TEST(Colour, ConvertsOnlyChangedPixelsToTheSamePicture) {
    std::uint32_t argb[256];
    // The low byte is 3 * i modulo 256, which differs for each i because 3 is odd. No two indices
    // share a colour, so a pixel converted from the wrong index cannot pass unnoticed. For large i
    // the product spills over 24 bits, but only into the alpha byte, which is already 0xff.
    for (std::uint32_t i = 0; i < 256; ++i) argb[i] = 0xff000000u | (i * 0x010203u);
    // Five groups of 16 and a tail of 7 make 87 pixels. The tail is pixels 80 to 86, which is why
    // that case changes its first and last.
    constexpr std::size_t kCount = 16 * 5 + 7;
    struct Case {
        const char* name;
        std::vector<std::size_t> changed;
        bool everyPixel = false;
    } cases[] = {
        {"nothing", {}},
        {"first pixel", {0}},
        {"last pixel of a group", {15}},
        {"first pixel of the next group", {16}},
        {"a whole group", {32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47}},
        {"after the last whole group", {80, 86}},
        {"every pixel", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> before(kCount);
        for (std::size_t i = 0; i < kCount; ++i) before[i] = static_cast<std::uint8_t>(i * 7);
        std::vector<std::uint8_t> after = before;
        // Adding one changes the index whatever it was; the cast takes 255 round to 0.
        for (std::size_t i : c.changed) after[i] = static_cast<std::uint8_t>(after[i] + 1);
        if (c.everyPixel) {
            // Exclusive-or with a nonzero constant alters each index, so no pixel is left equal by
            // chance.
            for (auto& index : after) index = static_cast<std::uint8_t>(index ^ 0x5a);
        }
        std::vector<std::uint32_t> out(kCount);
        // The output has to hold the converted earlier picture before the partial conversion runs,
        // because pixels that did not change are left to keep the colour they already have there.
        convertIndicesToArgb(before.data(), kCount, argb, out.data());
        std::vector<std::uint8_t> previous = before;
        convertChangedIndicesToArgb(after.data(), previous.data(), kCount, argb, out.data());
        std::vector<std::uint32_t> whole(kCount);
        convertIndicesToArgb(after.data(), kCount, argb, whole.data());
        EXPECT_EQ(out, whole);
        // The call also brings the remembered indices up to date. If it did not, the next frame
        // would be compared with an outdated picture and could miss pixels that changed back.
        EXPECT_EQ(previous, after);
    }
}

// A scan reports how many bytes from the front belong to the first key and whether that key is
// whole. Bytes beyond it stay for the next scan: "ab" gives length 1. A control byte inside an
// escape sequence ends it without being swallowed, so ESC [ 1 followed by 0x03 gives 3 and leaves
// the 0x03 to be read as a key of its own. A cut-short sequence covers all its bytes but is marked
// incomplete, so a caller can wait for more.
TEST(KeySequence, CutsTerminalInputIntoWholeKeys) {
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t length;
        bool complete;
    } cases[] = {
        {"nothing", "", 0, false},
        {"letter", "a", 1, true},
        {"two letters in one read", "ab", 1, true},
        {"line feed", "\n", 1, true},
        {"lone Escape, more may come", "\x1b", 1, false},
        {"Up", "\x1b[A", 3, true},
        {"Up then a letter", "\x1b[Ax", 3, true},
        {"Home", "\x1b[1~", 4, true},
        {"Shift+F5", "\x1b[15;2~", 7, true},
        {"Up cut short", "\x1b[", 2, false},
        {"Home cut short", "\x1b[1", 3, false},
        {"F1", "\x1bOP", 3, true},
        {"F1 then a letter", "\x1bOPz", 3, true},
        {"F1 cut short", "\x1bO", 2, false},
        {"sequence broken by a control byte", std::string("\x1b[1\x03", 4), 3, true},
        {"Escape twice", "\x1b\x1b", 1, true},
        {"Alt+x", "\x1bx", 2, true},
        {"two-byte character", "\xc3\xa9z", 2, true},
        {"three-byte character", "\xe2\x82\xac", 3, true},
        {"character cut short", "\xe2\x82", 2, false},
        {"stray continuation byte", "\x80z", 1, true},
        {"lead byte before ASCII", "\xc3z", 1, true},
        {"Alt with a character", "\x1b\xc3\xa9", 3, true},
    };
    for (const Case& c : cases) {
        const KeyScan scan =
            scanKey(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(scan.length, c.length) << c.name;
        EXPECT_EQ(scan.complete, c.complete) << c.name;
    }
}

// The first call sets the anchor, and later deadlines are worked out from it and a frame count
// kept in the pacing state. Adding a rounded period each time would drift: 70 periods of
// 14,285,714 ns come to 20 ns less than a second.
TEST(FramePacing, DeadlinesFollowTheAnchorWithoutDrift) {
    FramePacing pacing;
    const std::int64_t start = 5 * kSecondNs;
    EXPECT_EQ(nextFrameDeadlineNs(pacing, start, 70), start);  // the first frame at once
    std::int64_t deadline = 0;
    for (int frame = 1; frame <= 70; ++frame) {
        deadline = nextFrameDeadlineNs(pacing, start + 1, 70);  // always early
        EXPECT_EQ(deadline, start + frame * kSecondNs / 70);
    }
    EXPECT_EQ(deadline, start + kSecondNs);  // 70 frames: exactly one second
}

// With a period of 20 ms, a call at 30 ms still gets the deadline 20 ms, and the next gets 40 ms,
// so the schedule is kept. At 10 s the following deadline of 60 ms is far in the past, so the call
// returns the current time and counts on from there.
TEST(FramePacing, SlightlyLateFramesCatchUpButAStallReanchors) {
    const std::int64_t period = kSecondNs / 50;
    FramePacing pacing;
    nextFrameDeadlineNs(pacing, 0, 50);
    // Half a period late: the deadline stays where it was (the frame shows at once and
    // the next ones catch up).
    EXPECT_EQ(nextFrameDeadlineNs(pacing, period + period / 2, 50), period);
    EXPECT_EQ(nextFrameDeadlineNs(pacing, period + period / 2, 50), 2 * period);
    // Far behind: no burst of frames to catch up, the count starts again from now.
    const std::int64_t stalled = 10 * kSecondNs;
    EXPECT_EQ(nextFrameDeadlineNs(pacing, stalled, 50), stalled);
    EXPECT_EQ(nextFrameDeadlineNs(pacing, stalled, 50), stalled + period);
}

// A rate of 0 has no period to divide by; the current time comes back as the deadline, so it has
// already been reached.
TEST(FramePacing, NoRateMeansNoWait) {
    FramePacing pacing;
    EXPECT_EQ(nextFrameDeadlineNs(pacing, 123, 0), 123);
    EXPECT_EQ(nextFrameDeadlineNs(pacing, 456, 0), 456);
}

// Settings for a child process with no display and no pacing. The tests pass a frame limit of 0 to
// end before the first frame, a positive number to end after that many, and -1 where no limit
// should end the show. The window tests start from these and change only the display.
PlatformOptions headlessOptions(std::int64_t frameLimit) {
    PlatformOptions options;
    options.display = DisplayKind::none;
    options.framesPerSecond = 0;
    options.frameLimit = frameLimit;
    return options;
}

// The exit trap receives only a status, so the place to jump to and the status it saw are kept
// here. The jump target is valid only while the test function that called setjmp is still running.
jmp_buf trialEnd;
int trialStatus = 0;

// It must not come back to its caller, since platformExit is not expected to return. The jump runs
// no destructors on the way out, so nothing that needs one may be live in the calls it leaves.
[[noreturn]] void endTrial(int status) {
    trialStatus = status;
    longjmp(trialEnd, 1);
}

// A trial keeps the console's text and the exit to itself, and the console is the show's
// again once it ends.
TEST(PlatformTrial, CollectsTheConsoleAndTrapsTheExit) {
    PlatformTrial trial;
    trial.exitTrap = endTrial;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // setjmp returns 0 the first time, and the block runs until platformExit reaches endTrial. The
    // jump then makes setjmp return 1, the block is skipped, and control goes on to
    // platformEndTrial below.
    if (setjmp(trialEnd) == 0) {
        platformBeginTrial(&trial);
        platformPrint("Roll :%i\n", 5);
        platformReportError("object %i is wrong", 3);
        platformSetVideoMode(kVideoModeGraphics);  // ignored: no display opens
        platformExit(5);
    }
    platformEndTrial();
    platformPrint("after\n");
    // The captures began before the trial, so any trial text that escaped to the real streams
    // would show up here. Only the line printed after the trial ended may appear.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "after\n");
    EXPECT_EQ(trialStatus, 5);
    EXPECT_EQ(trial.standardOutput, "Roll :5\n");
    EXPECT_EQ(trial.standardError, "smokedots: object 3 is wrong\n");
}

// A loop of the form "while no key is waiting" therefore ends at once when the platform was never
// started, instead of running with nothing able to stop it.
TEST(KeyWaiting, BeforeStartNothingKeepsALoopGoing) {
    EXPECT_TRUE(platformKeyWaiting());
}

// The services keep their state for the whole process, so each case runs in a child.
TEST(KeyWaitingDeathTest, FrameLimitCountsPresentedFrames) {
    // The child's exit status carries the number of frames it presented, which should equal the
    // limit of 2. The cap of 10 lets the child finish with a wrong status if the limit fails,
    // rather than loop for ever.
    EXPECT_EXIT(
        {
            platformStart(headlessOptions(2));
            platformSetVideoMode(kVideoModeGraphics);
            int frames = 0;
            while (!platformKeyWaiting() && frames < 10) {
                platformPresentVideo();
                ++frames;
            }
            platformSetVideoMode(kVideoModeText);
            platformExit(frames);
        },
        testing::ExitedWithCode(2), "");
}

TEST(KeyWaitingDeathTest, ZeroFramesEndsBeforeTheFirst) {
    EXPECT_EXIT(
        {
            platformStart(headlessOptions(0));
            platformExit(platformKeyWaiting() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// The status follows the shell's convention of 128 plus the signal number, so SIGINT (2) gives 130
// and SIGTERM (15) gives 143. raise returns only after the handler has run, so the very next check
// must see the ending. Statuses 1 and 2 tell a key reported too early from a signal that was
// missed.
TEST(KeyWaitingDeathTest, SignalEndsTheShowLikeAKeyAndSetsTheStatus) {
    struct Case {
        int number;
    } cases[] = {{SIGINT}, {SIGTERM}, {SIGHUP}};
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                platformStart(headlessOptions(-1));
                if (platformKeyWaiting()) platformExit(1);
                raise(c.number);
                if (!platformKeyWaiting()) platformExit(2);
                platformReadKey();  // returns at once: the show is ending
                platformExit(platformNormalExitStatus());
            },
            testing::ExitedWithCode(128 + c.number), "")
            << c.number;
    }
}

// Queues a key press as if the window had received it. SDL copies the event into its queue, so the
// local one may go out of scope, and the zeroed fields mean it is not marked as a repeat.
void pushKey(SDL_Keycode key, Uint16 modifiers) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
}

// The window's keys, with SDL's off-screen driver standing in for a desktop.
TEST(WindowKeysDeathTest, ModifiersAndFullscreenTogglesAreNotKeysButCloseIs) {
    // Each check that fails sets its own bit, and the child exits with 100 plus the sum, so a
    // status of 104 means that only the letter key went unseen. The driver is chosen through the
    // environment before the platform starts, and inside the child, so the parent's environment is
    // not changed. The close request comes last because it leaves the show ending.
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            PlatformOptions options = headlessOptions(-1);
            options.display = DisplayKind::window;
            platformStart(options);
            platformSetVideoMode(kVideoModeGraphics);
            platformPresentVideo();
            int failed = 0;
            pushKey(SDLK_LSHIFT, KMOD_LSHIFT);
            pushKey(SDLK_RALT, KMOD_RALT);
            if (platformKeyWaiting()) failed |= 1;
            pushKey(SDLK_RETURN, KMOD_LALT);
            pushKey(SDLK_F11, KMOD_NONE);
            if (platformKeyWaiting()) failed |= 2;
            pushKey(SDLK_a, KMOD_NONE);
            if (!platformKeyWaiting()) failed |= 4;
            if (!platformKeyWaiting()) failed |= 8;  // still waiting: not consumed by the test
            platformReadKey();
            if (platformKeyWaiting()) failed |= 16;
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
            if (!platformKeyWaiting()) failed |= 32;
            platformSetVideoMode(kVideoModeText);
            platformExit(failed == 0 ? platformNormalExitStatus() : 100 + failed);
        },
        testing::ExitedWithCode(0), "");
}

TEST(Screenshot, FailureSaysWhyAndLeavesNoFile) {
    std::uint8_t video[64000] = {};
    ColourTable colours;
    std::string error;
    // The directory does not exist, so the file cannot even be created.
    EXPECT_FALSE(writeScreenshot("/nonexistent-dir/shot.png", video, colours, 1, error));
    EXPECT_FALSE(error.empty());
    // A device that refuses the data: the error is reported and the device is left alone.
    error.clear();
    EXPECT_FALSE(writeScreenshot("/dev/full", video, colours, 1, error));
    EXPECT_FALSE(error.empty());
    struct stat device {};
    EXPECT_EQ(stat("/dev/full", &device), 0);
    // This would fail if the clean-up after the error had removed the path or put an ordinary file
    // in its place.
    EXPECT_TRUE(S_ISCHR(device.st_mode));
}

// A write that fails part-way (here: a file-size limit) leaves the earlier file whole and
// no temporary file beside it.
TEST(ScreenshotDeathTest, AFailedWriteKeepsTheEarlierFile) {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char directory[] = "/tmp/smokedots-dir-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    const std::string path = std::string(directory) + "/shot.png";
    std::FILE* earlier = std::fopen(path.c_str(), "w");
    ASSERT_NE(earlier, nullptr);
    std::fputs("earlier", earlier);
    std::fclose(earlier);
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the
    // process. The limit of 100 bytes is less than the 768-byte palette alone, so the write cannot
    // finish. Status 0 needs both a false result and a message. The limit is set in the child and
    // does not bind the parent.
    EXPECT_EXIT(
        {
            signal(SIGXFSZ, SIG_IGN);
            rlimit small{};
            small.rlim_cur = 100;
            small.rlim_max = 100;
            setrlimit(RLIMIT_FSIZE, &small);
            std::uint8_t video[64000];
            for (int i = 0; i < 64000; ++i) video[i] = static_cast<std::uint8_t>(i * 7919 >> 3);
            ColourTable colours;
            std::string error;
            std::exit(writeScreenshot(path.c_str(), video, colours, 1, error) || error.empty());
        },
        testing::ExitedWithCode(0), "");
    std::FILE* kept = std::fopen(path.c_str(), "r");
    ASSERT_NE(kept, nullptr);
    char text[16] = {};
    // Reading exactly 7 bytes shows that the earlier file was neither truncated nor extended; the
    // zeroed buffer keeps the text terminated.
    EXPECT_EQ(std::fread(text, 1, sizeof text, kept), 7u);
    std::fclose(kept);
    EXPECT_STREQ(text, "earlier");
    std::remove(path.c_str());
    // rmdir succeeds only on an empty directory, so once the screenshot is removed this proves
    // that no temporary file remains.
    EXPECT_EQ(rmdir(directory), 0) << "something was left beside the screenshot";
}

TEST(Screenshot, WritesAPaletteImageWithThePixelShape) {
    std::uint8_t video[64000] = {};
    video[0] = 255;
    video[63999] = 7;
    ColourTable colours;
    colours.red[255] = 63;
    char path[] = "/tmp/smokedots-shot-XXXXXX";
    // mkstemp creates the file as well as naming it, so the screenshot here is written over an
    // existing empty file.
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    std::string error;
    ASSERT_TRUE(writeScreenshot(path, video, colours, 1, error)) << error;
    std::FILE* file = std::fopen(path, "rb");
    ASSERT_NE(file, nullptr);
    std::vector<unsigned char> bytes(1 << 16);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    std::remove(path);
    // Built from a range, the string keeps the zero bytes that a PNG is full of. The expected
    // strings below pass their lengths for the same reason.
    const std::string png(bytes.begin(), bytes.end());
    ASSERT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    // IHDR: 320 x 200, 8 bits, colour type 3 (palette).
    EXPECT_EQ(png.compare(12, 4, "IHDR"), 0);
    // The 8-byte signature, the chunk length and the chunk type take 16 bytes, so the header's
    // data starts at 16. The width 0x0140 is 320 and the height 0xc8 is 200.
    EXPECT_EQ(png.substr(16, 10), std::string("\0\0\x01\x40\0\0\0\xc8\x08\x03", 10));
    const std::size_t palette = png.find("PLTE");
    ASSERT_NE(palette, std::string::npos);
    // A PNG chunk stores its length in the 4 bytes before its type: 0x0300 is 768, three bytes for
    // each of 256 colours.
    EXPECT_EQ(png.substr(palette - 4, 4), std::string("\0\0\x03\0", 4));  // 768 bytes
    // The last colour starts 765 bytes into the palette data; its red of 63 has been expanded to
    // 0xff.
    EXPECT_EQ(png.substr(palette + 4 + 255 * 3, 3), std::string("\xff\0\0", 3));
    const std::size_t physical = png.find("pHYs");
    ASSERT_NE(physical, std::string::npos);
    // Six pixels per unit across and five down, with no unit given, make a pixel 1.2 times as tall
    // as it is wide. The 320 x 200 picture then has the proportions 320/6 to 200/5, which is 4:3.
    EXPECT_EQ(png.substr(physical + 4, 9), std::string("\0\0\0\x06\0\0\0\x05\0", 9));
}

// The bytes go through scanKey first and the length it finds is handed to identifyKey, as for real
// input. The arrows are recognised in both the ESC [ and ESC O forms and with a modifier
// parameter, while Alt+q must not count as q.
TEST(KeySequence, AuthoringKeysByTheirBytes) {
    struct Case {
        std::string bytes;
        PlatformKey key;
    } cases[] = {
        {" ", PlatformKey::space},
        {"r", PlatformKey::letterR},
        {"R", PlatformKey::letterR},
        {"s", PlatformKey::letterS},
        {"q", PlatformKey::letterQ},
        {"Q", PlatformKey::letterQ},
        {"\x1b", PlatformKey::escape},
        {"\x1b[C", PlatformKey::rightArrow},
        {"\x1bOC", PlatformKey::rightArrow},
        {"\x1b[1;2C", PlatformKey::rightArrow},
        {"\x1b[D", PlatformKey::leftArrow},
        {"\x1bOD", PlatformKey::leftArrow},
        {",", PlatformKey::comma},
        {".", PlatformKey::period},
        {"\x1b[A", PlatformKey::other},
        {"\x1bq", PlatformKey::other},
        {"x", PlatformKey::other},
        {"\xc3\xa9", PlatformKey::other},
        {"", PlatformKey::none},
    };
    for (const Case& c : cases) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
        const KeyScan scan = scanKey(bytes, c.bytes.size());
        // Only the length is checked, not whether the scan was complete: a lone Escape scans as
        // possibly unfinished, yet identifyKey must still name it.
        EXPECT_EQ(scan.length, c.bytes.size()) << "'" << c.bytes << "'";
        EXPECT_EQ(identifyKey(bytes, scan.length), c.key) << "'" << c.bytes << "'";
    }
}

// The window tells which key was pressed; the close button ends a watched show, keys don't.
TEST(WindowKeysDeathTest, AuthoringKeysInOrderAndTheCloseRequest) {
    // platformTakeKey returns none when nothing is queued instead of waiting. The keys are queued
    // together and must come out in order, with Shift left out and the unassigned x reported as
    // other. Asking for the end request while they are queued must neither report an end nor lose
    // any of them.
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            PlatformOptions options = headlessOptions(-1);
            options.display = DisplayKind::window;
            platformStart(options);
            platformSetVideoMode(kVideoModeGraphics);
            platformPresentVideo();
            int failed = 0;
            if (platformTakeKey() != PlatformKey::none) failed |= 1;
            pushKey(SDLK_SPACE, KMOD_NONE);
            pushKey(SDLK_LSHIFT, KMOD_LSHIFT);
            pushKey(SDLK_RIGHT, KMOD_NONE);
            pushKey(SDLK_s, KMOD_NONE);
            pushKey(SDLK_x, KMOD_NONE);
            if (platformEndRequested()) failed |= 2;
            if (platformTakeKey() != PlatformKey::space) failed |= 4;
            if (platformTakeKey() != PlatformKey::rightArrow) failed |= 8;
            if (platformTakeKey() != PlatformKey::letterS) failed |= 16;
            if (platformTakeKey() != PlatformKey::other) failed |= 32;
            if (platformTakeKey() != PlatformKey::none) failed |= 64;
            platformIdle(1);  // a paused show's wait keeps the window going
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
            if (!platformEndRequested()) failed |= 128;
            platformSetVideoMode(kVideoModeText);
            platformExit(failed == 0 ? 0 : 100 + failed);
        },
        testing::ExitedWithCode(0), "");
}

TEST(FileService, StampsSnapshotsAndWholeFiles) {
    const std::string path = testing::TempDir() + "smokedots_stamp_test.txt";
    // A file left by an earlier run would make the first check fail.
    std::remove(path.c_str());
    EXPECT_FALSE(platformFileStamp(path.c_str()).exists);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("ir 002\n", file);
    std::fclose(file);
    const PlatformFileStamp first = platformFileStamp(path.c_str());
    EXPECT_TRUE(first.exists);
    EXPECT_EQ(first.size, 7);
    EXPECT_TRUE(first == platformFileStamp(path.c_str()));
    file = std::fopen(path.c_str(), "ab");
    std::fputs("iy 003\n", file);
    std::fclose(file);
    // The append takes the file from 7 to 14 bytes, so the stamps differ at least in size and the
    // test does not depend on how finely the file system records time.
    EXPECT_FALSE(first == platformFileStamp(path.c_str()));

    std::string bytes;
    std::string error;
    EXPECT_TRUE(platformReadFileBytes(path.c_str(), 100, bytes, error));
    EXPECT_EQ(bytes, "ir 002\niy 003\n");
    // The file has 14 bytes, so a limit of 10 must refuse it outright rather than return the first
    // 10.
    EXPECT_FALSE(platformReadFileBytes(path.c_str(), 10, bytes, error));
    EXPECT_EQ(error, "larger than 10 bytes");
    EXPECT_FALSE(platformReadFileBytes(testing::TempDir().c_str(), 100, bytes, error));
    EXPECT_EQ(error, "Is a directory");

    // The scratch file holds the last bytes written, and opens as a text file.
    EXPECT_NE(platformWriteScratchFile("a much longer first text\n", error), nullptr);
    // The second text is shorter than the first on purpose: if the old contents were not cut off,
    // their tail would give the second platformReadLine below another line to return.
    const char* scratch = platformWriteScratchFile("ir 005\n", error);
    ASSERT_NE(scratch, nullptr) << error;
    PlatformTextFile* text = platformOpenTextFile(scratch);
    ASSERT_NE(text, nullptr);
    char line[kLineBufferSize] = {};
    EXPECT_TRUE(platformReadLine(text, line));
    EXPECT_STREQ(line, "ir 005\n");
    EXPECT_FALSE(platformReadLine(text, line));
    platformCloseAllTextFiles();
    std::remove(path.c_str());
}

}  // namespace
