// What the video services of the Linux and the Windows builds do differently. The shared
// part is video_service.cpp; each build's video.cpp (native/, windows/) defines these.
// Nothing outside platform/ includes this.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

// The text screen's font when SMOKEDOTS_FONT names none.
std::string videoDefaultFontPath();

// Ends the program, with a line saying why, where the window to draw into (--window-id,
// --root) cannot exist on this system.
void videoCheckForeignWindow(const PlatformOptions& options);
// The window to draw into, as said when it cannot be drawn into ("X window 0x1a00003").
std::string videoForeignWindowName(const PlatformOptions& options);

// True when the show's own window is a screensaver's: it must be seen or not run, and it
// shows no text screen.
bool videoWindowIsScreensaver(const PlatformOptions& options);

// Why the terminal display cannot be had on this system at all, or nullptr.
const char* videoTerminalDisplayUnavailable();

// Waits until the monotonic clock (tickClockMonotonicNs) reaches deadlineNs, or less when
// the show is asked to end.
void videoSleepUntil(std::int64_t deadlineNs);

// Graphics mode begins and ends: what the system needs for the show's pace.
void videoShowBegins();
void videoShowEnds();
