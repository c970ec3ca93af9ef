// What the platform's own files share: the keyboard's hooks for the video mode switches and
// the end of the process, the signal that ends a show, and the video side's frame count and
// window input. Nothing outside platform/ includes this.
#pragma once

#include <cstdint>

#include "platform/capture/capture.h"
#include "platform/display/display.h"
#include "platform/platform.h"

// The options given to platformStart; before it, the defaults with no pacing and no display.
const PlatformOptions& platformActiveOptions();
bool platformStarted();

// Keyboard and terminal (keyboard.cpp).
void keyboardStart();
// Raw mode while the show runs: keys arrive one by one, without echo.
void keyboardShowBegins();
void keyboardShowEnds();
// Puts the terminal back as it was found; safe to call more than once.
void keyboardRestoreTerminal();

// Signals (lifecycle.cpp): the number of the signal that asked the show to end, or 0.
int platformEndingSignal();

// Video (video.cpp).
std::uint64_t videoFramesPresented();
// True while the window is the active display.
bool videoWindowActive();
// Collects the window's keys and close requests into input.
void videoPollWindow(DisplayInput& input);
// Leaves graphics mode if the show is still in it: screenshot, recorder and display closed.
void videoShutdown();

// The trial under way, or nullptr (trial.cpp).
PlatformTrial* activeTrial();

// Console (console.cpp): clears the terminal on a mode switch when standard output is one.
bool consoleIsTerminal();
void consoleClearScreen();
// Flushes standard output, remembering a failed write for consoleFinishOutput.
void consoleFlush();
// Flushes standard output at the end of the process. When a write to it failed, one line
// on standard error says so and a status of 0 becomes 1; a failing status stays.
int consoleFinishOutput(int status);
