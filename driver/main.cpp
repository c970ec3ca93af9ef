// Program entry: the start-up order of the show and its end.
#include <cstdio>

#include "driver/frame_loop.h"
#include "driver/options.h"
#include "driver/picture_command.h"
#include "driver/scene_modes.h"
#include "driver/timing.h"
#include "driver/watch_loop.h"
#include "platform/platform.h"
#include "raster/raster.h"
#include "script/script.h"

namespace {

ShowRecords show;

constexpr int kExitBadUsage = 2;
constexpr int kExitScriptUnreadable = 6;

}  // namespace

int main(int argumentCount, char** arguments) {
    const CommandLine commandLine = parseCommandLine(argumentCount, arguments);
    if (commandLine.showHelp) {
        platformPrint("%s", helpText());
        platformExit(0);  // 1 and a line on standard error when the text could not be written
    }
    if (commandLine.showVersion) {
        platformPrint("smokedots %s\n", SMOKEDOTS_VERSION);
        platformExit(0);
    }
    if (!commandLine.error.empty()) {
        std::fprintf(stderr, "smokedots: %s\n\n%s", commandLine.error.c_str(), usageText());
        return kExitBadUsage;
    }
    // 1 and a line on standard error, as for --help, when the block could not be written.
    if (commandLine.pictureObject != 0) platformExit(runPictureCommand(commandLine));

    // The authoring modes read the script as a rehearsal: no display, no show.
    if (commandLine.checkScript || commandLine.explainScript) {
        if (commandLine.scriptPath == nullptr) {
            platformReportError("no script was named");
            std::fputs(usageText(), stderr);
            return kExitScriptUnreadable;
        }
        int status = 0;
        if (commandLine.explainScript) status = runSceneExplain(commandLine.scriptPath);
        if (commandLine.checkScript) status = runSceneCheck(commandLine.scriptPath);
        platformExit(status);  // a failed write of the explanation is reported there
    }

    platformStart(commandLine.platform);
    if (commandLine.scriptPath == nullptr) {
        platformReportError("no script was named");
        std::fputs(usageText(), stderr);
        platformSetVideoMode(kVideoModeText);
        platformExit(kExitScriptUnreadable);
    }

    show.state.objectTimer = 0;
    PlatformFileStamp watchedStamp;
    if (commandLine.watch) watchedStamp = reportScriptWarnings(commandLine.scriptPath);
    readScript(commandLine.scriptPath, show.scene);
    platformReadKey();
    graphicsOn(show.scene.palette);
    allocateFrameBuffers(show.buffers);
    if (commandLine.watch) {
        watchLoop(show, commandLine.scriptPath, watchedStamp, commandLine.platform.windowTitle,
                  commandLine.platform.screenshotPath);
    } else {
        frameLoop(show);
    }
    textMode();
    reportResults(show.state);
    platformExit(platformNormalExitStatus());
}
