// The terminal picture: fitting 4:3 into any terminal, box sampling, the changed-cell writer,
// and the display on a real pseudo-terminal (alternate screen, hidden cursor, both restored
// once however often it is closed).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/terminal/terminal_render.h"
#include "platform/platform_internal.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
const std::string kHalfBlock = "\xe2\x96\x80";

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// Cells drawn: each is one half block or one space (escape sequences hold neither).
std::size_t cellsWritten(const std::string& out) {
    return countOf(out, kHalfBlock) + countOf(out, " ");
}

struct Picture {
    std::vector<std::uint8_t> video = std::vector<std::uint8_t>(kWidth * kHeight, 0);
    ColourTable colours;
    std::uint32_t argb[256] = {};

    Picture() {
        colours.red[1] = 63;                                       // 1: red
        colours.blue[2] = 63;                                      // 2: blue
        colours.red[3] = colours.green[3] = colours.blue[3] = 63;  // 3: white
        buildArgbTable(colours, argb);
    }
};

std::string render(const Picture& picture, const TerminalLayout& layout,
                   std::vector<TerminalCell>& previous) {
    std::vector<TerminalCell> cells;
    renderTerminalCells(picture.video.data(), picture.argb, layout, cells);
    std::string out;
    writeChangedCells(cells, layout, previous, out);
    return out;
}

TEST(TerminalLayout, KeepsFourToThreeCentredInsideTheTerminal) {
    struct Case {
        int columns, rows;
    };
    for (const Case c : {Case{80, 25}, Case{200, 50}, Case{80, 24}, Case{40, 100}, Case{132, 43},
                         Case{320, 120}, Case{1000, 400}}) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        const TerminalLayout layout = fitTerminalPicture(c.columns, c.rows);
        EXPECT_EQ(layout.columns, c.columns);
        EXPECT_EQ(layout.rows, c.rows);
        // Square half-block pixels: width : 2 * rows = 4 : 3, within half a cell row.
        EXPECT_LE(std::abs(8 * layout.pictureRows - 3 * layout.pictureColumns), 4);
        // As large as fits: one side touches the terminal's edges.
        EXPECT_TRUE(layout.pictureColumns == c.columns || layout.pictureRows == c.rows);
        EXPECT_LE(layout.pictureColumn + layout.pictureColumns, c.columns);
        EXPECT_LE(layout.pictureRow + layout.pictureRows, c.rows);
        const int rightMargin = c.columns - layout.pictureColumn - layout.pictureColumns;
        const int bottomMargin = c.rows - layout.pictureRow - layout.pictureRows;
        EXPECT_LE(std::abs(rightMargin - layout.pictureColumn), 1);
        EXPECT_LE(std::abs(bottomMargin - layout.pictureRow), 1);
    }
    const TerminalLayout standard = fitTerminalPicture(80, 25);
    EXPECT_EQ(standard.pictureColumns, 66);
    EXPECT_EQ(standard.pictureRows, 25);
    EXPECT_EQ(standard.pictureColumn, 7);
}

TEST(TerminalLayout, TinyAndHugeTerminals) {
    struct Case {
        int columns, rows, expectColumns, expectRows, pictureColumns, pictureRows;
    };
    for (const Case c : {Case{0, 0, 0, 0, 0, 0}, Case{0, 25, 0, 25, 0, 0}, Case{80, 0, 80, 0, 0, 0},
                         Case{1, 1, 1, 1, 1, 1}, Case{2, 1, 2, 1, 2, 1}, Case{80, 1, 80, 1, 2, 1},
                         Case{-5, -5, 0, 0, 0, 0}, Case{65535, 65535, 1024, 512, 1024, 384}}) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        const TerminalLayout layout = fitTerminalPicture(c.columns, c.rows);
        EXPECT_EQ(layout.columns, c.expectColumns);
        EXPECT_EQ(layout.rows, c.expectRows);
        EXPECT_EQ(layout.pictureColumns, c.pictureColumns);
        EXPECT_EQ(layout.pictureRows, c.pictureRows);
    }
}

TEST(TerminalCells, BlackAroundThePictureAndBoxAveragedInside) {
    Picture picture;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; x += 2) picture.video[y * kWidth + x] = 3;  // white
    }
    // 160 columns: every cell covers one white and one black screen column.
    const TerminalLayout layout = fitTerminalPicture(170, 60);
    ASSERT_EQ(layout.pictureColumns, 160);
    ASSERT_EQ(layout.pictureColumn, 5);
    std::vector<TerminalCell> cells;
    renderTerminalCells(picture.video.data(), picture.argb, layout, cells);
    ASSERT_EQ(cells.size(), 170u * 60u);
    for (int row = 0; row < layout.rows; ++row) {
        for (int column = 0; column < layout.columns; ++column) {
            const bool inside = column >= 5 && column < 165;
            const TerminalCell expected =
                inside ? TerminalCell{0x808080, 0x808080} : TerminalCell{0, 0};
            ASSERT_EQ(cells[row * 170 + column], expected) << row << "," << column;
        }
    }
}

TEST(TerminalCells, TopPixelIsTheUpperHalfAndEnlargingRepeatsPixels) {
    Picture picture;
    for (int x = 0; x < kWidth; ++x) picture.video[x] = 1;  // screen row 0 red
    // 1000 x 400 gives more pixel rows than the screen has: each cell row holds copies.
    const TerminalLayout layout = fitTerminalPicture(1000, 400);
    std::vector<TerminalCell> cells;
    renderTerminalCells(picture.video.data(), picture.argb, layout, cells);
    const TerminalCell& first = cells[layout.pictureRow * layout.columns + layout.pictureColumn];
    EXPECT_EQ(first.top, 0xff0000u);
    const int pixelRows = 2 * layout.pictureRows;
    // Screen row 0 spans the first pixelRows / 200 pixel rows, at least one.
    EXPECT_EQ(first.bottom, pixelRows >= 400 ? 0xff0000u : 0u);
}

TEST(TerminalWriter, FirstFrameDrawsEveryCellThenOnlyChanges) {
    Picture picture;
    for (int i = 0; i < kWidth * kHeight; ++i) picture.video[i] = (i / 7) % 4;
    const TerminalLayout layout = fitTerminalPicture(80, 25);
    std::vector<TerminalCell> previous;

    const std::string first = render(picture, layout, previous);
    EXPECT_EQ(cellsWritten(first), 80u * 25u);
    EXPECT_NE(first.find("\x1b[38;2;"), std::string::npos);
    EXPECT_NE(first.find("48;2;"), std::string::npos);
    EXPECT_NE(first.find(kHalfBlock), std::string::npos);
    EXPECT_EQ(first.rfind("\x1b[1H", 0), 0u);  // starts at the top-left cell

    EXPECT_EQ(render(picture, layout, previous), "");

    // One screen pixel belongs to exactly one half-block pixel: one cell is redrawn, at its
    // place, with its colours.
    picture.video[100 * kWidth + 160] = 3;
    const std::string one = render(picture, layout, previous);
    EXPECT_EQ(cellsWritten(one), 1u);
    EXPECT_EQ(one.rfind("\x1b[", 0), 0u);
    EXPECT_NE(one.find('H'), std::string::npos);
    EXPECT_NE(one.find("38;2;"), std::string::npos);
    EXPECT_EQ(render(picture, layout, previous), "");
}

TEST(TerminalWriter, SetsEachColourOnceWhenItDoesNotChange) {
    Picture picture;
    // 8 x 3 cells fill an 8 x 3 terminal: six pixel rows, alternately red and blue.
    const TerminalLayout layout = fitTerminalPicture(8, 3);
    ASSERT_EQ(layout.pictureColumns, 8);
    ASSERT_EQ(layout.pictureRows, 3);
    for (int y = 0; y < kHeight; ++y) {
        int pixelRow = 0;  // the half-block pixel row whose span [p * 200 / 6, ...) holds y
        while ((pixelRow + 1) * kHeight / 6 <= y) ++pixelRow;
        for (int x = 0; x < kWidth; ++x) picture.video[y * kWidth + x] = pixelRow % 2 ? 2 : 1;
    }
    std::vector<TerminalCell> previous;
    const std::string out = render(picture, layout, previous);
    EXPECT_EQ(countOf(out, kHalfBlock), 24u);
    EXPECT_EQ(countOf(out, "38;2;255;0;0"), 1u);
    EXPECT_EQ(countOf(out, "48;2;0;0;255"), 1u);
    EXPECT_EQ(countOf(out, "m"), 1u);
    // Each new row starts with an absolute move; nothing is written between cells of a row.
    EXPECT_EQ(countOf(out, "H"), 3u);
    EXPECT_EQ(countOf(out, "C"), 0u);

    // A uniform picture is drawn with spaces on the background only.
    std::fill(picture.video.begin(), picture.video.end(), 1);
    previous.clear();
    const std::string solid = render(picture, layout, previous);
    EXPECT_EQ(countOf(solid, " "), 24u);
    EXPECT_EQ(countOf(solid, "38;2;"), 0u);
    EXPECT_EQ(countOf(solid, "48;2;255;0;0"), 1u);
}

TEST(TerminalWriter, SkipsUnchangedCellsWithinARow) {
    Picture picture;
    const TerminalLayout layout = fitTerminalPicture(8, 3);
    std::vector<TerminalCell> previous;
    render(picture, layout, previous);
    // The top halves of cells 1 and 5 of row 0 turn red.
    for (int y = 0; y < kHeight / 6; ++y) {
        for (int x = 0; x < kWidth / 8; ++x) {
            picture.video[y * kWidth + 40 + x] = 1;
            picture.video[y * kWidth + 200 + x] = 1;
        }
    }
    const std::string out = render(picture, layout, previous);
    EXPECT_EQ(cellsWritten(out), 2u);
    EXPECT_EQ(out.rfind("\x1b[1;2H", 0), 0u);
    EXPECT_NE(out.find("\x1b[3C"), std::string::npos);  // from after cell 1 to cell 5
}

TEST(TerminalWriter, TinyTerminalsAndResizes) {
    Picture picture;
    std::fill(picture.video.begin(), picture.video.end(), 1);
    struct Case {
        int columns, rows;
        std::size_t cells;
    };
    for (const Case c : {Case{0, 0, 0}, Case{1, 0, 0}, Case{0, 1, 0}, Case{1, 1, 1}, Case{2, 1, 2},
                         Case{3, 2, 6}}) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        std::vector<TerminalCell> previous;
        const std::string out = render(picture, fitTerminalPicture(c.columns, c.rows), previous);
        EXPECT_EQ(cellsWritten(out), c.cells);
        EXPECT_EQ(previous.size(), c.cells);
    }

    // A previous frame of another size is forgotten: everything is drawn again.
    std::vector<TerminalCell> previous;
    render(picture, fitTerminalPicture(80, 25), previous);
    EXPECT_EQ(cellsWritten(render(picture, fitTerminalPicture(100, 30), previous)), 3000u);

    // Cells too few for the layout: nothing is written, nothing is read past them.
    std::vector<TerminalCell> shortCells(10);
    std::string out;
    writeChangedCells(shortCells, fitTerminalPicture(80, 25), previous, out);
    EXPECT_EQ(out, "");
}

TEST(TerminalColourChoice, FromColortermAndTerm) {
    struct Case {
        const char* colorTerm;
        const char* term;
        TerminalColours expected;
    };
    for (const Case c : {Case{"truecolor", "xterm-256color", TerminalColours::direct},
                         Case{"24bit", "xterm", TerminalColours::direct},
                         Case{"truecolor", nullptr, TerminalColours::direct},
                         Case{nullptr, "xterm-256color", TerminalColours::palette256},
                         Case{"", "screen", TerminalColours::palette256},
                         Case{"yes", "xterm", TerminalColours::palette256},
                         Case{nullptr, "linux", TerminalColours::palette256},
                         Case{nullptr, nullptr, TerminalColours::basic16},
                         Case{nullptr, "", TerminalColours::basic16},
                         Case{nullptr, "dumb", TerminalColours::basic16},
                         Case{nullptr, "vt100", TerminalColours::basic16},
                         Case{"", "vt220", TerminalColours::basic16}}) {
        SCOPED_TRACE(std::string(c.colorTerm ? c.colorTerm : "(unset)") + " / " +
                     (c.term ? c.term : "(unset)"));
        EXPECT_EQ(terminalColoursFor(c.colorTerm, c.term), c.expected);
    }
}

TEST(TerminalColourChoice, NearestPaletteEntries) {
    struct Case {
        std::uint32_t rgb;
        int palette256, basic16;
    };
    for (const Case c : {Case{0x000000, 16, 0}, Case{0xffffff, 231, 15}, Case{0xff0000, 196, 9},
                         Case{0x00ff00, 46, 10}, Case{0x0000ff, 21, 4}, Case{0x5f87af, 67, 8},
                         Case{0x808080, 244, 8}, Case{0x080808, 232, 0}, Case{0xeeeeee, 255, 7},
                         Case{0xcd0000, 160, 1}, Case{0x000051, 17, 0}}) {
        SCOPED_TRACE(c.rgb);
        EXPECT_EQ(nearestPalette256(c.rgb), c.palette256);
        EXPECT_EQ(nearestBasic16(c.rgb), c.basic16);
    }
}

// The palette mapping remembers its answers: it must give the nearest entry for every colour,
// also when colours collide in its table, and after switching modes.
TEST(TerminalColourChoice, MappingCellsGivesTheNearestEntryOfEveryColour) {
    std::vector<TerminalCell> original;
    std::uint32_t state = 12345;
    for (int i = 0; i < 20000; ++i) {
        state = state * 1664525u + 1013904223u;
        const std::uint32_t top = state >> 8;
        original.push_back({top, i % 3 == 0 ? top : (state * 7u) & 0xffffffu});
    }
    for (const TerminalColours colours :
         {TerminalColours::palette256, TerminalColours::basic16, TerminalColours::palette256}) {
        std::vector<TerminalCell> cells = original;
        quantiseTerminalCells(cells, colours);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const auto nearest = [&](std::uint32_t rgb) -> std::uint32_t {
                return colours == TerminalColours::palette256 ? nearestPalette256(rgb)
                                                              : nearestBasic16(rgb);
            };
            ASSERT_EQ(cells[i].top, nearest(original[i].top)) << i;
            ASSERT_EQ(cells[i].bottom, nearest(original[i].bottom)) << i;
        }
    }
}

TEST(TerminalWriter, PaletteModesWriteIndices) {
    Picture picture;
    std::fill(picture.video.begin(), picture.video.begin() + kWidth * kHeight / 2, 1);  // red
    std::fill(picture.video.begin() + kWidth * kHeight / 2, picture.video.end(), 2);    // blue
    const TerminalLayout layout = fitTerminalPicture(8, 3);
    struct Case {
        TerminalColours colours;
        const char* red;
        const char* blue;
        const char* never;
    };
    for (const Case c : {Case{TerminalColours::palette256, "48;5;196m", "48;5;21m", "8;2;"},
                         Case{TerminalColours::basic16, "101m", "44m", "8;5;"}}) {
        std::vector<TerminalCell> cells;
        renderTerminalCells(picture.video.data(), picture.argb, layout, cells);
        quantiseTerminalCells(cells, c.colours);
        std::vector<TerminalCell> previous;
        std::vector<TerminalCell> last;
        std::string out;
        writeChangedCells(cells, layout, previous, last, TerminalWriteRules{c.colours, 12}, out);
        EXPECT_NE(out.find(c.red), std::string::npos) << out;
        EXPECT_NE(out.find(c.blue), std::string::npos) << out;
        EXPECT_EQ(out.find(c.never), std::string::npos) << out;
        EXPECT_EQ(out.find("8;2;"), std::string::npos) << out;
    }
}

// The threshold: small drifts wait, large changes go at once, and a cell that stops
// changing is written exactly, so a still picture always ends up exact.
TEST(TerminalWriter, ThresholdSkipsSmallDriftsButConverges) {
    const TerminalLayout layout = fitTerminalPicture(2, 1);
    const TerminalWriteRules rules{TerminalColours::direct, 12};
    std::vector<TerminalCell> shown;
    std::vector<TerminalCell> last;
    auto frame = [&](std::uint32_t left, std::uint32_t right) {
        const std::vector<TerminalCell> cells{{left, left}, {right, right}};
        std::string out;
        writeChangedCells(cells, layout, shown, last, rules, out);
        return cellsWritten(out);
    };
    EXPECT_EQ(frame(0x404040, 0x404040), 2u);  // first frame: everything
    EXPECT_EQ(frame(0x444444, 0x404040), 0u);  // a drift of 4: waits
    EXPECT_EQ(frame(0x484848, 0x404040), 0u);  // still moving, 8 from what is shown: waits
    EXPECT_EQ(frame(0x484848, 0x404040), 1u);  // stopped: written exactly
    EXPECT_EQ(shown[0], (TerminalCell{0x484848, 0x484848}));
    EXPECT_EQ(frame(0x484848, 0x404040), 0u);  // nothing left to write
    EXPECT_EQ(frame(0x404040, 0x606060), 1u);  // 32 on one channel: at once; 8 back waits
    EXPECT_EQ(shown[1], (TerminalCell{0x606060, 0x606060}));
    EXPECT_EQ(frame(0x444444, 0x606060), 0u);  // the left cell moving on, within 12
    EXPECT_EQ(frame(0x3c3c3c, 0x606060), 0u);
    EXPECT_EQ(frame(0x3c3c3c, 0x606060), 1u);  // and stopping
    EXPECT_EQ(shown[0], (TerminalCell{0x3c3c3c, 0x3c3c3c}));
    // One channel beyond the threshold is enough, on either half.
    const std::vector<TerminalCell> cells{{0x3c3c3c, 0x3c3c49}, {0x606060, 0x606060}};
    std::string out;
    writeChangedCells(cells, layout, shown, last, rules, out);
    EXPECT_EQ(cellsWritten(out), 1u);
}

// Runs body in a child process whose standard output is the slave side of a new
// pseudo-terminal of 80 x 25, and returns everything the child wrote to it.
std::string runOnPseudoTerminal(void (*body)(), int columns = 80, int rows = 25) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "no pty";
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0) return "no pty";
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(slave, TIOCSWINSZ, &size);

    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        dup2(slave, STDOUT_FILENO);
        close(master);
        body();
        _exit(0);
    }
    close(slave);
    std::string output;
    char buffer[4096];
    for (;;) {
        pollfd readable{master, POLLIN, 0};
        if (poll(&readable, 1, 5000) <= 0) break;
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0) break;  // EIO once the child has gone
        output.append(buffer, static_cast<std::size_t>(got));
    }
    int status = 0;
    waitpid(child, &status, 0);
    close(master);
    return output;
}

TEST(TerminalDisplay, EntersAndLeavesTheAlternateScreenOnce) {
    const std::string out = runOnPseudoTerminal([] {
        static std::uint8_t video[kWidth * kHeight] = {};
        ColourTable colours;
        colours.red[1] = 63;
        PlatformOptions options;
        options.display = DisplayKind::terminal;
        if (!terminalDisplayOpen(options)) _exit(3);
        terminalDisplayPresent(video, colours);
        terminalDisplayPresent(video, colours);  // unchanged: nothing
        video[0] = 1;
        terminalDisplayPresent(video, colours);  // one cell
        terminalDisplayClose();
        terminalDisplayClose();
        terminalDisplayPresent(video, colours);  // closed: nothing
    });
    ASSERT_NE(out, "no pty");
    const std::size_t enter = out.find("\x1b[?1049h");
    const std::size_t hide = out.find("\x1b[?25l");
    const std::size_t leave = out.find("\x1b[?1049l");
    ASSERT_EQ(enter, 0u) << out.substr(0, 40);
    ASSERT_NE(hide, std::string::npos);
    ASSERT_NE(leave, std::string::npos);
    EXPECT_EQ(countOf(out, "\x1b[?1049h"), 1u);
    EXPECT_EQ(countOf(out, "\x1b[?1049l"), 1u);
    EXPECT_EQ(countOf(out, "\x1b[?25h"), 1u);
    EXPECT_EQ(leave + std::strlen("\x1b[?1049l"), out.size());  // nothing after the close
    // The first frame draws all 80 x 25 cells, the third one cell.
    const std::string frames = out.substr(hide, leave - hide);
    EXPECT_EQ(cellsWritten(frames), 80u * 25u + 1u);
}

TEST(TerminalDisplay, ATerminalWithoutASizeIsDrawnAsEightyByTwentyFive) {
    const std::string out = runOnPseudoTerminal(
        [] {
            static std::uint8_t video[kWidth * kHeight] = {};
            if (!terminalDisplayOpen(PlatformOptions{})) _exit(3);
            terminalDisplayPresent(video, ColourTable{});
            terminalDisplayClose();
        },
        0, 0);
    ASSERT_NE(out, "no pty");
    EXPECT_EQ(cellsWritten(out), 80u * 25u);
    EXPECT_EQ(countOf(out, "\x1b[?1049l"), 1u);
}

// A pseudo-terminal that is both standard input and output of a child running body, in the
// show's raw mode. answer (may be empty) is sent when the child's first output comes, as a
// terminal answers a query; the parent reads nothing more until the child has written a
// byte to the pipe of done (after its frames), then collects all it wrote.
struct Session {
    std::string output;
    bool finishedWithoutReader = false;
    int status = -1;
};

Session runWithTerminal(void (*body)(), const std::string& answer, bool readLate) {
    Session session;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return session;
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0) return session;
    winsize size{};
    size.ws_col = 200;
    size.ws_row = 60;
    ioctl(slave, TIOCSWINSZ, &size);
    int done[2];
    if (pipe(done) != 0) return session;

    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        dup2(slave, STDIN_FILENO);
        dup2(slave, STDOUT_FILENO);
        close(master);
        close(done[0]);
        terminalModeStart(false);
        terminalModeShowBegins();
        body();
        const char byte = 'x';
        if (write(done[1], &byte, 1) != 1) _exit(9);
        terminalDisplayClose();
        terminalModeShowEnds();
        _exit(0);
    }
    close(slave);
    close(done[1]);
    char buffer[65536];
    // The query comes first: answer it, then (for readLate) stop reading.
    pollfd first{master, POLLIN, 0};
    if (poll(&first, 1, 5000) > 0) {
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got > 0) session.output.append(buffer, static_cast<std::size_t>(got));
        if (!answer.empty() && write(master, answer.data(), answer.size()) < 0) return session;
    }
    if (readLate) {
        pollfd finished{done[0], POLLIN, 0};
        session.finishedWithoutReader = poll(&finished, 1, 10000) > 0;
    }
    for (;;) {
        pollfd readable{master, POLLIN, 0};
        if (poll(&readable, 1, 5000) <= 0) break;
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0) break;
        session.output.append(buffer, static_cast<std::size_t>(got));
    }
    waitpid(child, &session.status, 0);
    close(master);
    close(done[0]);
    return session;
}

std::int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void presentChangingFrames() {
    static std::uint8_t video[kWidth * kHeight] = {};
    ColourTable colours;
    for (int i = 0; i < 256; ++i)
        colours.red[i] = colours.green[i] = static_cast<std::uint8_t>(i / 4);
    if (!terminalDisplayOpen(PlatformOptions{})) _exit(3);
    for (int frame = 0; frame < 100; ++frame) {
        for (int i = 0; i < kWidth * kHeight; ++i) {
            video[i] = static_cast<std::uint8_t>((i + frame * 37) * 7);
        }
        terminalDisplayPresent(video, colours);
    }
}

TEST(TerminalDisplay, SynchronisedOutputWhereTheTerminalAnswersThatItHasIt) {
    struct Case {
        const char* answer;
        bool synchronised;
    };
    for (const Case c :
         {Case{"\x1b[?2026;2$y\x1b[?62;22c", true}, Case{"\x1b[?2026;1$y\x1b[?1;2c", true},
          Case{"\x1b[?2026;0$y\x1b[?1;2c", false},  // not recognised
          Case{"\x1b[?1;2c", false},                // no answer to the query
          Case{"", false}}) {                       // no answer at all
        SCOPED_TRACE(c.answer);
        const Session session = runWithTerminal(
            [] {
                static std::uint8_t video[kWidth * kHeight] = {};
                if (!terminalDisplayOpen(PlatformOptions{})) _exit(3);
                // The answer is no key.
                if (terminalPendingCount() != 0) _exit(4);
                terminalDisplayPresent(video, ColourTable{});
                terminalDisplayWaitUntil(monotonicNs() + 500'000'000);  // the frame goes out
            },
            c.answer, false);
        ASSERT_TRUE(WIFEXITED(session.status));
        ASSERT_EQ(WEXITSTATUS(session.status), 0);
        EXPECT_EQ(session.output.rfind("\x1b[?2026$p\x1b[c", 0), 0u);
        EXPECT_EQ(countOf(session.output, "\x1b[?2026h"), c.synchronised ? 1u : 0u);
        // The leave sequence ends an update left open, whatever the answer.
        EXPECT_EQ(countOf(session.output, "\x1b[?2026l"), c.synchronised ? 2u : 1u);
        EXPECT_EQ(cellsWritten(session.output), 200u * 60u);
    }
}

TEST(TerminalDisplay, KeysTypedDuringTheQueryStayKeys) {
    const Session session = runWithTerminal(
        [] {
            if (!terminalDisplayOpen(PlatformOptions{})) _exit(3);
            if (terminalPendingCount() != 1 || terminalPendingBytes()[0] != 'q') _exit(4);
        },
        "q\x1b[?2026;2$y\x1b[?1;2c", false);
    ASSERT_TRUE(WIFEXITED(session.status));
    EXPECT_EQ(WEXITSTATUS(session.status), 0);
}

// A terminal that takes nothing for a while: the show goes on (every frame returns at once,
// skipping its picture while the first one is still pending), and the close that follows
// drops what is pending and cancels the sequence it may have cut short.
TEST(TerminalDisplay, NeverWaitsForATerminalThatIsBehind) {
    const Session session = runWithTerminal(presentChangingFrames, "", true);
    EXPECT_TRUE(session.finishedWithoutReader);
    ASSERT_TRUE(WIFEXITED(session.status));
    EXPECT_EQ(WEXITSTATUS(session.status), 0);
    EXPECT_EQ(countOf(session.output, "\x1b[1H"), 1u);  // one picture begun, of 100
    EXPECT_LT(cellsWritten(session.output), 200u * 60u);
    const std::string leave = "\x18\x1b[?2026l\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";
    ASSERT_GE(session.output.size(), leave.size());
    EXPECT_EQ(session.output.substr(session.output.size() - leave.size()), leave);
}

// Frame k of this show is one colour, red k (6-bit), so each picture's colour names its frame.
void presentUniformFrame(int frame) {
    static std::uint8_t video[kWidth * kHeight];
    std::fill(std::begin(video), std::end(video), 1);
    ColourTable colours;
    colours.red[1] = static_cast<std::uint8_t>(frame);
    terminalDisplayPresent(video, colours);
}

std::string redBackground(int frame) {
    return "48;2;" + std::to_string(expandColour6To8(static_cast<std::uint8_t>(frame))) + ";0;0m";
}

// While the terminal is behind, pictures are skipped; once it has taken the pending one, the
// next picture written is the newest frame's, never one of those skipped.
TEST(TerminalDisplay, ThePictureWrittenAfterSkippingIsTheNewest) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_TRUE(master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    winsize size{};
    size.ws_col = 200;
    size.ws_row = 60;
    ioctl(slave, TIOCSWINSZ, &size);
    int behind[2];
    int caughtUp[2];
    ASSERT_EQ(pipe(behind), 0);
    ASSERT_EQ(pipe(caughtUp), 0);
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        dup2(slave, STDOUT_FILENO);
        close(master);
        setenv("COLORTERM", "truecolor", 1);
        if (!terminalDisplayOpen(PlatformOptions{})) _exit(3);
        for (int frame = 1; frame <= 50; ++frame) presentUniformFrame(frame);
        char byte = 'x';
        if (write(behind[1], &byte, 1) != 1 || read(caughtUp[0], &byte, 1) != 1) _exit(4);
        terminalDisplayWaitUntil(monotonicNs() + 300'000'000);  // the pending picture goes out
        presentUniformFrame(60);
        terminalDisplayWaitUntil(monotonicNs() + 300'000'000);
        terminalDisplayClose();
        _exit(0);
    }
    close(slave);
    char byte = 0;
    pollfd waiting{behind[0], POLLIN, 0};
    ASSERT_GT(poll(&waiting, 1, 10000), 0) << "the show waited for the terminal";
    ASSERT_EQ(read(behind[0], &byte, 1), 1);
    ASSERT_EQ(write(caughtUp[1], &byte, 1), 1);
    std::string output;
    char buffer[65536];
    for (;;) {
        pollfd readable{master, POLLIN, 0};
        if (poll(&readable, 1, 5000) <= 0) break;
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0) break;
        output.append(buffer, static_cast<std::size_t>(got));
    }
    int status = -1;
    waitpid(child, &status, 0);
    close(master);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(output.find(redBackground(1)), std::string::npos);
    for (int frame = 2; frame <= 50; ++frame) {
        EXPECT_EQ(output.find(redBackground(frame)), std::string::npos) << frame;
    }
    ASSERT_NE(output.find(redBackground(60)), std::string::npos);
    EXPECT_GT(output.find(redBackground(60)), output.rfind(redBackground(1)));
    // Both pictures whole: the first of every cell, the second of the 160 x 60 picture
    // (the black margins stay as they are).
    EXPECT_EQ(cellsWritten(output), 200u * 60u + 160u * 60u);
}

TEST(TerminalDisplay, CannotOpenWhenStandardOutputIsNoTerminal) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        const bool opened = terminalDisplayOpen(PlatformOptions{});
        terminalDisplayClose();
        _exit(opened ? 1 : 0);
    }
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
