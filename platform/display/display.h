// The display back ends behind the video services: the window (SDL2), the terminal as a
// screen, and none (video memory only, which needs no code here). video.cpp chooses one
// back end at start-up and calls it on every mode switch and every presented frame;
// nothing outside platform/ sees these.
#pragma once

#include <cstdint>

#include "platform/colour.h"
#include "platform/platform.h"

// Keys and requests that a back end collects from its own input (the window's keyboard
// and close button); the keyboard service counts them as key presses.
struct DisplayInput {
    int keysPressed = 0;  // whole key presses, modifiers alone not counted
    bool closeRequested = false;
    // Which keys the first of those presses were, oldest first (for the authoring keys).
    static constexpr int kKeyQueueCapacity = 16;
    PlatformKey keys[kKeyQueueCapacity] = {};
    int keysQueued = 0;
};

// What the window needs from the rest of the platform, passed in so that the window back
// end calls nothing else: the terminal put back as it was found (async-signal-safe), for
// the one case where the window must end the process itself (a display connection lost
// where nothing could return to the show).
struct WindowHooks {
    void (*restoreTerminal)() = nullptr;
    // The signal that asked the show to end, 0 for none; safe to call in a signal handler.
    int (*endingSignal)() = nullptr;
};

// The window (SDL2). windowOpen returns false, having said nothing, when no window can be
// opened; the caller reports it and falls back. With options.foreignWindow or
// options.rootWindow it draws into that existing X window instead of opening one.
bool windowOpen(const PlatformOptions& options, const WindowHooks& hooks);
// Why the last windowOpen failed, in words.
const char* windowOpenError();
void windowClose();
void windowPresent(const std::uint8_t* video, const ColourTable& colours);
// The text screen, drawn as kWindowTextWidth x kWindowTextHeight colours (0xAARRGGBB),
// shown at 4:3 until the next windowPresent; the window keeps a copy to draw again.
inline constexpr int kWindowTextWidth = 720;
inline constexpr int kWindowTextHeight = 400;
void windowShowText(const std::uint32_t* pixels);
// A descriptor that becomes readable when the window has events waiting, for a wait that
// costs nothing between them; -1 when there is none to wait on.
int windowEventDescriptor();
// Keys, close requests and fullscreen switches. A window destroyed from outside, the
// connection to the display lost, or no memory left for the picture count as a close
// request; windowClose then releases only what is safe to release.
void windowPoll(DisplayInput& input);
// Why the window ended the show, for one line on standard error, when that was a failure
// (the display's connection lost, no memory for the picture); nullptr when the window
// was closed or destroyed by the user or the user's tools (xdotool windowclose, xkill), or
// has not ended. Valid after windowClose too.
const char* windowFailure();
void windowSetTitle(const char* title);

// The terminal as a screen: half-block cells on the alternate screen, in 24-bit, 256 or 16
// colours as the terminal says it can show them. Close, Suspend and Resume are safe in a
// signal handler and never wait long for the terminal.
bool terminalDisplayOpen(const PlatformOptions& options);
void terminalDisplayClose();
// Ctrl+Z: the normal screen and the cursor back while the program is stopped; on resuming,
// the next frame takes the alternate screen again and redraws the whole picture.
void terminalDisplaySuspend();
void terminalDisplayResume();
// Waits until deadlineNs on the monotonic clock, sending the pending picture meanwhile as
// fast as the terminal takes it.
void terminalDisplayWaitUntil(std::int64_t deadlineNs);
void terminalDisplayPresent(const std::uint8_t* video, const ColourTable& colours);
// The terminal's title while the show is drawn in it; the old title returns at the close.
void terminalDisplaySetTitle(const char* title);
// Every cell is drawn again at the next present.
void terminalDisplayInvalidate();

// The canvas of a web page (emscripten builds only): the frame as palette indices and as
// RGBA bytes, with the same colour expansion as the window. Present hands over the show's
// frame number frame; show puts the screen on the canvas without presenting a frame.
void browserDisplayPresent(const std::uint8_t* video, const ColourTable& colours,
                           std::uint64_t frame);
void browserDisplayShow(const std::uint8_t* video, const ColourTable& colours);
