// The script reader: opens the scene script and hands each line to its command by the
// letter in column 0. Lines with any other first character are comments.
#include "script/fixed_fields.h"
#include "script/script.h"
#include "script/script_lines.h"
#include "script/script_messages.h"
#include "script/script_observer.h"
#include "script/setting_commands.h"

namespace {

constexpr int kExitScriptUnreadable = 6;
constexpr int kObjectNumberColumn = 3;

}  // namespace

void readScript(const char* path, Scene& scene) {
    PlatformTextFile* file = platformOpenTextFile(path);
    if (file == nullptr) {
        platformReportError("cannot open script %s: %s", platformQuotedPath(path).c_str(),
                            platformOpenError());
        platformSetVideoMode(kVideoModeText);
        platformExit(kExitScriptUnreadable);
    }
    startScriptPosition(file, path);

    // One buffer for every command line, never cleared between lines: a field past the
    // end of a short line reads what the line feed, the zero byte or an earlier, longer
    // line left there.
    char line[kLineBufferSize] = {};
    while (readScriptLine(file, line)) {
        noteScriptLine(ScriptEventKind::commandLine, line);
        switch (line[0]) {
            case 'p':
                applyPaletteRamp(line, scene.palette);
                break;
            case 'o':
                if (line[1] == 'd') {
                    noteScriptField(kObjectNumberColumn, 1, digitValue(line[kObjectNumberColumn]));
                    readObjectPicture(file, line[kObjectNumberColumn], scene);
                } else {
                    applySettingCommand(line, scene);
                }
                break;
            default:
                applySettingCommand(line, scene);
                break;
        }
    }
    platformPrint(kPressAnyKeyMessage);
}
