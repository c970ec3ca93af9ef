// The terminal display: the show drawn in the terminal on standard output, on the alternate
// screen with the cursor hidden, refitted to the terminal's size on every frame and written
// as only the cells that changed.
//
// The show never waits for the terminal. Frames are written through a non-blocking
// description of the terminal of its own (standard output's flags, shared with the shell,
// stay as they are); what the terminal does not take at once stays pending and is sent at
// the following frames, and while any of it is pending, no new picture is made: those
// frames are skipped, and the next picture written is the newest one. A picture is
// wrapped in synchronised output where the terminal says it knows that mode.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/terminal/terminal_render.h"
#include "platform/platform_internal.h"

namespace {

// Alternate screen on, cursor hidden, no line wrap (so the last cell of a row never
// scrolls), colours reset, screen cleared.
constexpr char kEnterSequence[] = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J";
// The reverse, in the order that leaves the normal screen as it was. It begins with CAN,
// which ends any escape sequence that a frame cut short left open, and ends a synchronised
// update that was left open.
constexpr char kLeaveSequence[] = "\x18\x1b[?2026l\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";
// Going back to the show after a stop: CAN for the same reason, then the show's screen.
constexpr char kReenterPrefix[] = "\x18";

constexpr char kSynchronisedBegin[] = "\x1b[?2026h";
constexpr char kSynchronisedEnd[] = "\x1b[?2026l";
// Asks whether the terminal knows synchronised output (DECRQM), then for the device
// attributes, which every terminal answers, so that the wait ends as soon as it does.
constexpr char kSynchronisedQuery[] = "\x1b[?2026$p\x1b[c";
constexpr int kQueryTimeoutMs = 250;

// Colour changes up to this much on every 8-bit channel are not written at once: the smoke
// fades a little in most cells every frame. A cell is written exactly once it stops
// changing (see TerminalWriteRules).
constexpr int kColourThreshold = 12;

// How long the enter and leave sequences may wait for room in the terminal (also in a
// signal handler): long enough for a slow link to drain what the terminal holds, never for
// ever, so that a terminal that takes nothing (a stalled link) cannot hold the program.
constexpr int kSequenceTimeoutMs = 500;

// Set while the terminal is in the show's state. Closing takes it with one atomic
// exchange, so a close from the exit path after a signal and a normal close never both
// write the leave sequence.
std::atomic<bool> terminalActive{false};
// Set while the program is stopped (Ctrl+Z) with the normal screen back; the picture is
// redrawn in full when it continues.
volatile sig_atomic_t suspended = 0;
volatile sig_atomic_t redrawRequested = 0;
// The terminal as opened for the show: non-blocking, or standard output itself.
volatile sig_atomic_t outputFd = STDOUT_FILENO;

// The terminal's title is pushed on its title stack before the show first sets one, and
// popped when the show leaves the screen.
constexpr char kTitleSaveSequence[] = "\x1b[22;0t";
constexpr char kTitleRestoreSequence[] = "\x1b[23;0t";
std::atomic<bool> titleSaved{false};
std::string titleUpdate;  // title sequences not written yet
bool titleSaveQueued = false;
// The title also stands on the terminal's top line when the picture leaves it free: light
// grey on black, the width of the terminal, written again after every full redraw.
std::string statusText;
bool statusDirty = false;

struct TerminalScreen {
    TerminalLayout layout;
    TerminalWriteRules rules;
    bool synchronised = false;
    std::vector<TerminalCell> cells;
    std::vector<TerminalCell> previous;  // what the terminal shows once pending is written
    std::vector<TerminalCell> lastCells;
    std::string output;
    std::size_t written = 0;  // bytes of output the terminal has taken
    std::uint32_t argb[256] = {};
};

TerminalScreen screen;

std::int64_t monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Writes all of data, waiting for room at most timeoutMs in all. Uses only calls that are
// safe in a signal handler. Each write waits for room first, so that even standard output
// written as it is (when the terminal could not be reopened) blocks only for what fits.
bool writeWithin(const char* data, std::size_t size, int timeoutMs) {
    const std::int64_t deadline = monotonicMs() + timeoutMs;
    while (size > 0) {
        pollfd output{outputFd, POLLOUT, 0};
        const std::int64_t left = deadline - monotonicMs();
        if (poll(&output, 1, static_cast<int>(left > 0 ? left : 0)) == 0) return false;
        const ssize_t written = write(outputFd, data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        if (deadline - monotonicMs() <= 0) return false;
    }
    return true;
}

// When standard output had to be written as it is (blocking), a write is made only when the
// terminal has room and is kept small, so that it does not wait for long either.
constexpr std::size_t kBlockingWriteBytes = 512;

// Sends what the terminal takes now of the pending output. False when the terminal is
// gone (an error other than a full terminal).
bool sendPending() {
    const bool blocking = outputFd == STDOUT_FILENO;
    while (screen.written < screen.output.size()) {
        std::size_t size = screen.output.size() - screen.written;
        if (blocking) {
            pollfd output{outputFd, POLLOUT, 0};
            if (poll(&output, 1, 0) <= 0) return true;
            if (size > kBlockingWriteBytes) size = kBlockingWriteBytes;
        }
        const ssize_t written = write(outputFd, screen.output.data() + screen.written, size);
        if (written > 0) {
            screen.written += static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        } else {
            return false;
        }
    }
    return true;
}

bool pending() {
    return screen.written < screen.output.size();
}

// A description of the terminal of our own, non-blocking. Reopening the device keeps the
// flags of standard output, which the shell shares, untouched. When it cannot be reopened,
// standard output is written as it is.
int openNonBlockingTerminal() {
    struct stat original {};
    if (fstat(STDOUT_FILENO, &original) != 0) return STDOUT_FILENO;
    const char* name = ttyname(STDOUT_FILENO);
    for (const char* path : {"/proc/self/fd/1", name}) {
        if (path == nullptr) continue;
        const int fd = open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat reopened {};
        if (fstat(fd, &reopened) == 0 && reopened.st_rdev == original.st_rdev && isatty(fd) == 1) {
            return fd;
        }
        close(fd);
    }
    return STDOUT_FILENO;
}

// Whether the terminal answers that it knows synchronised output (mode 2026 set or reset).
// Needs the terminal's input: without it, the mode is not used.
bool askForSynchronisedOutput() {
    if (!terminalInputIsTerminal()) return false;
    if (!writeWithin(kSynchronisedQuery, sizeof kSynchronisedQuery - 1, kQueryTimeoutMs)) {
        return false;
    }
    char replies[128];
    const std::size_t length = terminalAwaitReplies(kQueryTimeoutMs, replies, sizeof replies);
    const std::string answer(replies, length);
    return answer.find("\x1b[?2026;1$y") != std::string::npos ||
           answer.find("\x1b[?2026;2$y") != std::string::npos;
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

void forgetScreen() {
    screen.previous.assign(static_cast<std::size_t>(screen.layout.columns) * screen.layout.rows,
                           kTerminalCellUnknown);
    screen.lastCells.clear();
    statusDirty = true;
}

// The status line at the top left, cut or padded with blanks to the terminal's width
// (counted in characters: UTF-8 continuation bytes take no column).
void appendStatusLine(std::string& out, int columns) {
    out += "\x1b[1;1H\x1b[0;37;40m";
    int used = 0;
    for (const char c : statusText) {
        const bool continuation = (static_cast<unsigned char>(c) & 0xc0) == 0x80;
        if (!continuation && used == columns) break;
        if (!continuation) ++used;
        out += c;
    }
    out.append(static_cast<std::size_t>(columns - used), ' ');
    out += "\x1b[0m";
}

}  // namespace

bool terminalDisplayOpen(const PlatformOptions&) {
    if (terminalActive.load()) return true;
    int columns = 0;
    int rows = 0;
    if (isatty(STDOUT_FILENO) != 1 || !terminalSize(columns, rows)) return false;

    consoleFlush();  // the console's text so far goes out before the show's screen
    outputFd = openNonBlockingTerminal();
    screen.rules.colours = terminalColoursFor(std::getenv("COLORTERM"), std::getenv("TERM"));
    screen.rules.threshold = kColourThreshold;
    screen.synchronised = askForSynchronisedOutput();
    screen.layout = fitTerminalPicture(columns, rows);
    forgetScreen();
    screen.output.clear();
    screen.output.reserve(1 << 18);
    screen.written = 0;
    suspended = 0;
    redrawRequested = 0;
    if (!writeWithin(kEnterSequence, sizeof kEnterSequence - 1, kSequenceTimeoutMs)) {
        if (outputFd != STDOUT_FILENO) close(outputFd);
        outputFd = STDOUT_FILENO;
        return false;
    }
    terminalActive.store(true);
    return true;
}

// Also called from signal handlers: only async-signal-safe calls, and no wait beyond a
// short bound, so that a terminal that takes nothing (a stalled link) cannot hold it.
void terminalDisplayClose() {
    if (!terminalActive.exchange(false)) return;
    if (suspended == 0) writeWithin(kLeaveSequence, sizeof kLeaveSequence - 1, kSequenceTimeoutMs);
    if (titleSaved.exchange(false)) {
        writeWithin(kTitleRestoreSequence, sizeof kTitleRestoreSequence - 1, kSequenceTimeoutMs);
    }
    suspended = 0;
    if (outputFd != STDOUT_FILENO) close(outputFd);
    outputFd = STDOUT_FILENO;
}

void terminalDisplaySuspend() {
    if (!terminalActive.load() || suspended != 0) return;
    suspended = 1;
    writeWithin(kLeaveSequence, sizeof kLeaveSequence - 1, kSequenceTimeoutMs);
}

void terminalDisplayResume() {
    if (!terminalActive.load()) return;
    suspended = 0;
    redrawRequested = 1;
}

void terminalDisplayWaitUntil(std::int64_t deadlineNs) {
    for (;;) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const std::int64_t leftNs =
            deadlineNs - (static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec);
        if (leftNs <= 0) return;
        const timespec left{static_cast<time_t>(leftNs / 1'000'000'000),
                            static_cast<long>(leftNs % 1'000'000'000)};
        if (!terminalActive.load() || suspended != 0 || !pending()) {
            // Nothing to send: sleep. A signal cuts the wait short; the show then ends at
            // its next key test.
            const timespec deadline{static_cast<time_t>(deadlineNs / 1'000'000'000),
                                    static_cast<long>(deadlineNs % 1'000'000'000)};
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
            return;
        }
        pollfd output{outputFd, POLLOUT, 0};
        const int ready = ppoll(&output, 1, &left, nullptr);
        if (ready < 0) return;  // a signal
        if (ready > 0 && !sendPending()) {
            screen.output.clear();
            screen.written = 0;
            forgetScreen();
        }
    }
}

// The title goes out with the next frame's output, never in the middle of a frame that the
// terminal has not taken whole yet.
void terminalDisplaySetTitle(const char* title) {
    if (!terminalActive.load()) return;
    if (!titleSaveQueued) {
        titleSaveQueued = true;
        titleUpdate = kTitleSaveSequence;
    }
    titleUpdate += "\x1b]2;";
    statusText.clear();
    for (const char* c = title; *c != '\0'; ++c) {
        if (static_cast<unsigned char>(*c) >= 0x20 && *c != 0x7f) statusText += *c;
    }
    titleUpdate += statusText;
    titleUpdate += '\a';
    statusDirty = true;
}

void terminalDisplayInvalidate() {
    if (terminalActive.load()) forgetScreen();
}

void terminalDisplayPresent(const std::uint8_t* video, const ColourTable& colours) {
    if (!terminalActive.load() || suspended != 0) return;

    bool reenter = false;
    if (redrawRequested != 0) {
        // Back from a stop: what is pending belongs to a screen the shell has drawn over.
        redrawRequested = 0;
        screen.output.clear();
        screen.written = 0;
        reenter = true;
        forgetScreen();
    }
    if (pending()) {
        if (!sendPending()) {
            // The terminal refused the rest (gone, or an error): redraw it all next time.
            screen.output.clear();
            screen.written = 0;
            forgetScreen();
        }
        // The terminal has not taken the last picture yet: this frame's is skipped.
        if (pending()) return;
    }

    int columns = screen.layout.columns;
    int rows = screen.layout.rows;
    terminalSize(columns, rows);  // on failure the last size stands
    const TerminalLayout layout = fitTerminalPicture(columns, rows);
    if (layout.columns != screen.layout.columns || layout.rows != screen.layout.rows) {
        // The terminal was resized: its contents are unknown, so every cell is redrawn.
        screen.layout = layout;
        forgetScreen();
    }

    buildArgbTable(colours, screen.argb);
    renderTerminalCells(video, screen.argb, screen.layout, screen.cells);
    quantiseTerminalCells(screen.cells, screen.rules.colours);
    screen.output.clear();
    screen.written = 0;
    if (reenter) {
        screen.output.append(kReenterPrefix, sizeof kReenterPrefix - 1);
        screen.output.append(kEnterSequence, sizeof kEnterSequence - 1);
    }
    const bool titled = !titleUpdate.empty();
    if (titled && titleSaveQueued) titleSaved.store(true);  // popped again at the close
    screen.output += titleUpdate;
    titleUpdate.clear();
    if (screen.synchronised) screen.output += kSynchronisedBegin;
    const std::size_t before = screen.output.size();
    writeChangedCells(screen.cells, screen.layout, screen.previous, screen.lastCells, screen.rules,
                      screen.output);
    if (statusDirty && !statusText.empty() && screen.layout.pictureRow >= 1) {
        appendStatusLine(screen.output, screen.layout.columns);
    }
    statusDirty = false;
    if (screen.output.size() == before && !reenter && !titled) {
        screen.output.clear();  // nothing changed: nothing to write
        return;
    }
    if (screen.synchronised) screen.output += kSynchronisedEnd;
    if (!sendPending()) {
        // Part of the frame may be missing on the terminal: redraw it all next time.
        screen.output.clear();
        screen.written = 0;
        forgetScreen();
    }
}
