/*
 * Keeps one file-wide position that every successful read advances, so switching to another file
 * restarts the count.
 */
#include "script/script_lines.h"

#include <string>

namespace {

ScriptPosition position;
std::string shownPath;  // the path as messages show it: control bytes escaped

}  // namespace

void startScriptPosition(PlatformTextFile* file, const char* path) {
    shownPath = platformEscapedPath(path);
    // The position borrows the characters of shownPath, so the string has to be assigned first.
    position = ScriptPosition{file, shownPath.c_str(), 0, 0};
}

bool readScriptLine(PlatformTextFile* file, char (&buffer)[kLineBufferSize]) {
    if (file != position.file) startScriptPosition(file, "script");
    if (!platformReadLine(file, buffer, &position.lastLength)) return false;
    ++position.linesRead;
    return true;
}

const ScriptPosition& scriptPosition() {
    return position;
}
