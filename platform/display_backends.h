// The display back ends behind the video services, and the recorder that can watch any of
// them. video.cpp chooses one back end at start-up and calls it on every mode switch and
// every presented frame; nothing outside platform/ sees these.
#pragma once

#include <cstdint>

#include "platform/colour.h"
#include "platform/platform.h"

// Keys and requests that a back end collects from its own input (the window's keyboard
// and close button); the keyboard service counts them as key presses.
struct DisplayInput {
    int keysPressed = 0;  // whole key presses, modifiers alone not counted
    bool closeRequested = false;
};

// The window (SDL2). windowOpen returns false, having said nothing, when no window can be
// opened; the caller reports it and falls back.
bool windowOpen(const PlatformOptions& options);
// Why the last windowOpen failed, in words.
const char* windowOpenError();
void windowClose();
void windowPresent(const std::uint8_t* video, const ColourTable& colours);
void windowPoll(DisplayInput& input);

// The terminal as a screen: half-block cells in 24-bit colour on the alternate screen.
bool terminalDisplayOpen(const PlatformOptions& options);
void terminalDisplayClose();
void terminalDisplayPresent(const std::uint8_t* video, const ColourTable& colours);

// The animated GIF recording of the frames as presented, at the show's pace.
bool recorderOpen(const PlatformOptions& options);
void recorderAddFrame(const std::uint8_t* video, const ColourTable& colours);
void recorderClose();
