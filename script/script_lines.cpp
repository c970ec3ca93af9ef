#include "script/script_lines.h"

namespace {

ScriptPosition position;

}  // namespace

void startScriptPosition(PlatformTextFile* file, const char* path) {
    position = ScriptPosition{file, path, 0, 0};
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
