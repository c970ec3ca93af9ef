// The terminal on standard input: its mode (saved at start, raw while a key is awaited or
// the show runs, put back as found) and the bytes read from it that no key has taken yet.
// It calls nothing else of the platform, so the keyboard, the video side, the display back
// ends and the signal handlers can all lean on it.
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/platform_internal.h"

namespace {

bool stdinIsTerminal = false;
termios savedTerminal{};
volatile sig_atomic_t savedTerminalValid = 0;
volatile sig_atomic_t rawModeApplied = 0;
volatile sig_atomic_t rawBeforeSuspend = 0;
bool rawForShow = false;

std::uint8_t pendingBytes[kTerminalInputCapacity];
std::size_t pendingCount = 0;

// Replies to the display's queries that may still come: until then, input is read eagerly
// so that a late reply is never taken for a key.
bool repliesAwaited = false;
std::int64_t repliesDeadlineNs = 0;
constexpr std::int64_t kLateReplyWindowNs = 2'000'000'000;

std::int64_t nowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

constexpr std::uint8_t kEscape = 0x1b;

// Length of a terminal's reply starting at bytes[at] (CSI ? ... followed by a final byte),
// 0 when none starts there or it is not complete yet. Keys never send "CSI ?".
std::size_t replyLength(std::size_t at, bool& deviceAttributes) {
    if (pendingCount - at < 3 || pendingBytes[at] != kEscape || pendingBytes[at + 1] != '[' ||
        pendingBytes[at + 2] != '?') {
        return 0;
    }
    for (std::size_t i = at + 3; i < pendingCount; ++i) {
        const std::uint8_t byte = pendingBytes[i];
        if (byte >= 0x40 && byte <= 0x7e) {
            deviceAttributes = byte == 'c';
            return i + 1 - at;
        }
        if (byte < 0x20 || byte > 0x3f) return 0;
    }
    return 0;
}

// Moves every complete reply out of the pending bytes into replies (when given); true when
// the device attributes reply, which answers last, was among them.
bool takeReplies(char* replies, std::size_t capacity, std::size_t& used) {
    bool sawAttributes = false;
    std::size_t at = 0;
    while (at < pendingCount) {
        bool attributes = false;
        const std::size_t length = replyLength(at, attributes);
        if (length == 0) {
            ++at;
            continue;
        }
        if (replies != nullptr && used + length <= capacity) {
            std::memcpy(replies + used, pendingBytes + at, length);
            used += length;
        }
        std::memmove(pendingBytes + at, pendingBytes + at + length, pendingCount - at - length);
        pendingCount -= length;
        sawAttributes = sawAttributes || attributes;
    }
    return sawAttributes;
}

}  // namespace

void terminalModeStart(bool scriptFromStandardInput) {
    // Standard input that carried the script has nothing more to give: no key, no reply.
    stdinIsTerminal = !scriptFromStandardInput && isatty(STDIN_FILENO) == 1;
    if (stdinIsTerminal && tcgetattr(STDIN_FILENO, &savedTerminal) == 0) savedTerminalValid = 1;
}

bool terminalInputIsTerminal() {
    return stdinIsTerminal;
}

// Only async-signal-safe calls: the continue handler uses it too. Output flow control
// (IXON) is off as well, so Ctrl+S and Ctrl+Q are keys like any other and never freeze the
// show's output.
void terminalModeRaw() {
    if (!stdinIsTerminal || savedTerminalValid == 0 || rawModeApplied != 0) return;
    termios raw = savedTerminal;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) rawModeApplied = 1;
}

bool terminalModeForShow() {
    return rawForShow;
}

void terminalModeShowBegins() {
    rawForShow = true;
    terminalModeRaw();
}

void terminalModeShowEnds() {
    rawForShow = false;
    terminalModeRestore();
}

void terminalModeRestore() {
    if (rawModeApplied == 0 || savedTerminalValid == 0) return;
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    rawModeApplied = 0;
}

void terminalModeSuspend() {
    rawBeforeSuspend = rawModeApplied;
    terminalModeRestore();
}

void terminalModeResume() {
    if (rawBeforeSuspend != 0) terminalModeRaw();
    rawBeforeSuspend = 0;
}

TerminalInputResult terminalReadInput(int timeoutMs, int alsoWakeOn) {
    if (pendingCount == kTerminalInputCapacity) return TerminalInputResult::nothing;
    pollfd inputs[2] = {{STDIN_FILENO, POLLIN, 0}, {alsoWakeOn, POLLIN, 0}};
    if (poll(inputs, alsoWakeOn >= 0 ? 2 : 1, timeoutMs) <= 0) return TerminalInputResult::nothing;
    if (inputs[0].revents == 0) return TerminalInputResult::nothing;  // the other one woke
    const ssize_t got =
        read(STDIN_FILENO, pendingBytes + pendingCount, kTerminalInputCapacity - pendingCount);
    if (got > 0) {
        pendingCount += static_cast<std::size_t>(got);
        if (repliesAwaited) {
            std::size_t unused = 0;
            if (takeReplies(nullptr, 0, unused)) repliesAwaited = false;
        }
        return pendingCount > 0 ? TerminalInputResult::bytes : TerminalInputResult::nothing;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return TerminalInputResult::nothing;
    return TerminalInputResult::ended;
}

const std::uint8_t* terminalPendingBytes() {
    return pendingBytes;
}

std::size_t terminalPendingCount() {
    return pendingCount;
}

void terminalDropPendingBytes(std::size_t count) {
    if (count > pendingCount) count = pendingCount;
    std::memmove(pendingBytes, pendingBytes + count, pendingCount - count);
    pendingCount -= count;
}

bool terminalRepliesAwaited() {
    if (repliesAwaited && nowNs() >= repliesDeadlineNs) repliesAwaited = false;
    return repliesAwaited;
}

std::size_t terminalAwaitReplies(int timeoutMs, char* replies, std::size_t capacity) {
    std::size_t used = 0;
    if (!stdinIsTerminal || rawModeApplied == 0) return 0;
    const std::int64_t deadline = nowNs() + static_cast<std::int64_t>(timeoutMs) * 1'000'000;
    repliesAwaited = true;
    repliesDeadlineNs = deadline + kLateReplyWindowNs;
    for (;;) {
        if (takeReplies(replies, capacity, used)) {
            repliesAwaited = false;
            break;
        }
        const std::int64_t left = deadline - nowNs();
        if (left <= 0) break;
        const int waitMs = static_cast<int>((left + 999'999) / 1'000'000);
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, waitMs) <= 0) continue;
        const ssize_t got =
            read(STDIN_FILENO, pendingBytes + pendingCount, kTerminalInputCapacity - pendingCount);
        if (got > 0) pendingCount += static_cast<std::size_t>(got);
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) break;
        if (pendingCount == kTerminalInputCapacity) break;
    }
    return used;
}
