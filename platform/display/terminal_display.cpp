// The terminal display: the show drawn in the terminal on standard output, on the alternate
// screen with the cursor hidden, refitted to the terminal's size on every frame and written
// as only the cells that changed, in one write per frame.
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/terminal_render.h"

namespace {

// Alternate screen on, cursor hidden, no line wrap (so the last cell of a row never
// scrolls), colours reset, screen cleared.
constexpr char kEnterSequence[] = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J";
// The reverse, in the order that leaves the normal screen as it was.
constexpr char kLeaveSequence[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

// Set while the terminal is in the show's state. Closing takes it with one atomic
// exchange, so a close from the exit path after a signal and a normal close never both
// write the leave sequence.
std::atomic<bool> terminalActive{false};

// The terminal's title is pushed on its title stack before the show first sets one, and
// popped when the show leaves the screen.
constexpr char kTitleSaveSequence[] = "\x1b[22;0t";
constexpr char kTitleRestoreSequence[] = "\x1b[23;0t";
std::atomic<bool> titleSaved{false};

struct TerminalScreen {
    TerminalLayout layout;
    std::vector<TerminalCell> cells;
    std::vector<TerminalCell> previous;  // what the terminal shows now
    std::string output;
    std::uint32_t argb[256] = {};
};

TerminalScreen screen;

// Writes all of data to standard output; waits when the terminal's output is
// non-blocking and full. Uses only calls that are safe after a signal.
bool writeAll(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(STDOUT_FILENO, data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd output{STDOUT_FILENO, POLLOUT, 0};
            if (poll(&output, 1, -1) < 0 && errno != EINTR) return false;
        } else {
            return false;
        }
    }
    return true;
}

// A terminal that reports no size (some pseudo-terminals are never given one) is taken to
// be the text screen's 80 x 25.
constexpr int kUnknownSizeColumns = 80;
constexpr int kUnknownSizeRows = 25;

bool terminalSize(int& columns, int& rows) {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return false;
    const bool known = size.ws_col != 0 && size.ws_row != 0;
    columns = known ? size.ws_col : kUnknownSizeColumns;
    rows = known ? size.ws_row : kUnknownSizeRows;
    return true;
}

}  // namespace

bool terminalDisplayOpen(const PlatformOptions&) {
    if (terminalActive.load()) return true;
    int columns = 0;
    int rows = 0;
    if (isatty(STDOUT_FILENO) != 1 || !terminalSize(columns, rows)) return false;

    std::fflush(stdout);  // the console's text so far goes out before the show's screen
    screen.layout = fitTerminalPicture(columns, rows);
    screen.previous.assign(static_cast<std::size_t>(screen.layout.columns) * screen.layout.rows,
                           kTerminalCellUnknown);
    screen.output.reserve(1 << 16);
    if (!writeAll(kEnterSequence, sizeof kEnterSequence - 1)) return false;
    terminalActive.store(true);
    return true;
}

void terminalDisplayClose() {
    if (!terminalActive.exchange(false)) return;
    writeAll(kLeaveSequence, sizeof kLeaveSequence - 1);
    if (titleSaved.exchange(false))
        writeAll(kTitleRestoreSequence, sizeof kTitleRestoreSequence - 1);
}

void terminalDisplaySetTitle(const char* title) {
    if (!terminalActive.load()) return;
    if (!titleSaved.exchange(true)) writeAll(kTitleSaveSequence, sizeof kTitleSaveSequence - 1);
    std::string sequence = "\x1b]2;";
    for (const char* c = title; *c != '\0'; ++c) {
        if (static_cast<unsigned char>(*c) >= 0x20 && *c != 0x7f) sequence += *c;
    }
    sequence += '\a';
    writeAll(sequence.data(), sequence.size());
}

void terminalDisplayInvalidate() {
    screen.previous.assign(screen.previous.size(), kTerminalCellUnknown);
}

void terminalDisplayPresent(const std::uint8_t* video, const ColourTable& colours) {
    if (!terminalActive.load()) return;

    int columns = screen.layout.columns;
    int rows = screen.layout.rows;
    terminalSize(columns, rows);  // on failure the last size stands
    const TerminalLayout layout = fitTerminalPicture(columns, rows);
    if (layout.columns != screen.layout.columns || layout.rows != screen.layout.rows) {
        // The terminal was resized: its contents are unknown, so every cell is redrawn.
        screen.layout = layout;
        screen.previous.assign(static_cast<std::size_t>(layout.columns) * layout.rows,
                               kTerminalCellUnknown);
    }

    buildArgbTable(colours, screen.argb);
    renderTerminalCells(video, screen.argb, screen.layout, screen.cells);
    screen.output.clear();
    writeChangedCells(screen.cells, screen.layout, screen.previous, screen.output);
    if (screen.output.empty()) return;
    if (!writeAll(screen.output.data(), screen.output.size())) {
        // Part of the frame may be missing on the terminal: redraw it all next time.
        screen.previous.assign(screen.previous.size(), kTerminalCellUnknown);
    }
}
