// The show drawn into an X window that another program made and owns, such as the window a
// screensaver daemon hands its hacks, or the root window. Plain Xlib, without SDL: the
// window is never mapped, moved, retitled or given an icon, only drawn into, the picture
// at 4:3 with black bars, following the window's size (the part of it on the screen). It
// takes no keys; a window destroyed by its owner ends the show like a close request.
#pragma once

#include "platform/display/display.h"

bool hostWindowOpen(const PlatformOptions& options, const WindowHooks& hooks, std::string& error);
void hostWindowClose();
void hostWindowPresent(const std::uint8_t* video, const ColourTable& colours);
void hostWindowPoll(DisplayInput& input);
int hostWindowEventDescriptor();
// True once no image of the window's picture could be made: the show ends (the poll asks
// to close), as in the program's own window.
bool hostWindowOutOfMemory();
