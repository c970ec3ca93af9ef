// The authoring loop of --watch: the show as the frame loop runs it, started again with the
// new scene whenever the script changes on disk, and keys that pause, step, restart, take
// screenshots and end the show.
#pragma once

#include <string>

#include "driver/frame_loop.h"
#include "platform/platform.h"

// The script's warnings from the checker, one diagnostic after another on standard error.
// Returns the stamp the script had before it was checked.
PlatformFileStamp reportScriptWarnings(const char* path);

// Runs frames until q, Escape, the window's close request, a signal or the frame limit;
// timed in ticks like frameLoop. show holds the scene read from path at stamp, in graphics
// mode with its frame buffers; title is the window's title when not paused, and
// screenshotPath (may be empty) names the s key's screenshots.
void watchLoop(ShowRecords& show, const char* path, const PlatformFileStamp& stamp,
               const std::string& title, const std::string& screenshotPath);
