// Line reads of the script with a count of the lines read, so that an error can say
// where in the script it stands. Every successful read counts as one line; a line longer
// than 128 characters is read, and counted, as several.
#pragma once

#include <cstdint>

#include "platform/platform.h"

struct ScriptPosition {
    PlatformTextFile* file = nullptr;
    const char* path = "script";
    std::int32_t linesRead = 0;
    int lastLength = 0;  // characters of the line read last, its line feed included
};

// Starts counting the lines of file, which was opened from path; the position keeps the
// path as messages show it, with its control bytes escaped.
void startScriptPosition(PlatformTextFile* file, const char* path);

// Reads one line as platformReadLine does and counts it. A read from a file that was not
// started is counted from 1 under the name "script".
bool readScriptLine(PlatformTextFile* file, char (&buffer)[kLineBufferSize]);

// The file being read, and the number of the line read last.
const ScriptPosition& scriptPosition();
