// The authoring loop of --watch: the show as the frame loop runs it, started again with the
// new scene whenever the script changes on disk, and keys that pause, step, restart, take
// screenshots and end the show.
#pragma once

#include <string>

#include "driver/frame_loop.h"
#include "platform/platform.h"

// The watched script as the show starts with it: read once into memory, so that the
// checker and the reader see the same bytes.
struct WatchedScript {
    std::string readPath;     // what the show's reader is to read: the bytes, or the script
    PlatformFileStamp stamp;  // the script's stamp when it was read
    bool watched = false;     // false: not a regular file, read once and never again
};

// Reads the script at path once, prints the checker's warnings on standard error (a
// script that stops is left to the reader, which stops exactly as the show does), and
// says in one line when the script is not a regular file and so will not be watched.
WatchedScript readWatchedScript(const char* path);

// Runs frames until q, Escape, the window's close request, a signal or the frame limit;
// timed in ticks like frameLoop: the report counts only the frames shown, over the time
// they were shown, so neither the first unshownFrames frames (--start-frame) nor the
// pauses (with the frames stepped in them) count. show holds the scene of script, in
// graphics mode with its frame buffers; path is the script as the user named it; title is
// the window's title when not paused, and screenshotPath (may be empty) names the s key's
// screenshots.
void watchLoop(ShowRecords& show, const char* path, const WatchedScript& script,
               const std::string& title, const std::string& screenshotPath,
               std::int64_t unshownFrames = 0);
