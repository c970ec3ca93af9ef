// Program entry: the start-up order of the show and its end.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "authoring/diagnostic_format.h"
#include "authoring/scene_check.h"
#include "driver/diagnostic_options.h"
#include "driver/frame_loop.h"
#include "driver/language_server.h"
#include "driver/options.h"
#include "driver/picture_command.h"
#include "driver/scene_modes.h"
#include "driver/scene_names.h"
#include "driver/timing.h"
#include "driver/watch_loop.h"
#include "platform/platform.h"
#include "raster/raster.h"
#include "script/script.h"

namespace {

ShowRecords show;

constexpr int kExitBadUsage = 2;
constexpr int kExitScriptUnreadable = 6;
constexpr int kExitMemoryShort = 5;

// Memory kept aside for the last words when an allocation fails.
constexpr std::size_t kReserveBytes = 256 * 1024;
void* memoryReserve = nullptr;

// An allocation that fails anywhere (std::bad_alloc) ends the program as a frame buffer
// that cannot be allocated does: text mode, "Not enough memory.", status 5; also inside a
// check, which is the program's own failure and not the show's.
void outOfMemory() {
    std::free(memoryReserve);
    memoryReserve = nullptr;
    std::set_new_handler(nullptr);
    platformEndTrial();
    platformSetVideoMode(kVideoModeText);
    platformPrint("Not enough memory.");
    platformExit(kExitMemoryShort);
}

}  // namespace

int main(int argumentCount, char** arguments) {
    platformUtf8Arguments(argumentCount, arguments);
#ifdef SMOKEDOTS_WITHOUT_CONSOLE
    // Double-clicked in Explorer, the program without a console is given no scene: it
    // shows the bundled galaxy, as its Start menu entry does, instead of only an error.
    static char defaultScene[] = "galaxy";
    static char* withDefaultScene[] = {arguments[0], defaultScene, nullptr};
    if (argumentCount == 1) {
        argumentCount = 2;
        arguments = withDefaultScene;
    }
#endif
    memoryReserve = std::malloc(kReserveBytes);
    std::set_new_handler(outOfMemory);
    const CommandLine commandLine = parseCommandLine(argumentCount, arguments);
    if (commandLine.showHelp) {
        platformPrint("%s", helpText());
        platformExit(0);  // 1 and a line on standard error when the text could not be written
    }
    if (commandLine.showVersion) {
        platformPrint("%s", versionText());
        platformExit(0);
    }
    if (commandLine.listScenes && commandLine.error.empty()) platformExit(listScenes());
    if (!commandLine.error.empty()) {
        std::fprintf(stderr, "smokedots: %s\n%s", commandLine.error.c_str(), kTryHelp);
        return kExitBadUsage;
    }
    silenceWarnings(commandLine.silencedWarnings);
    setDiagnosticColour(diagnosticsInColour(commandLine));
    if (commandLine.lsp) platformExit(runLanguageServer());
    // 1 and a line on standard error, as for --help, when the block could not be written.
    if (commandLine.pictureObject != 0) platformExit(runPictureCommand(commandLine));

    // The authoring modes read the script as a rehearsal: no display, no show.
    if (commandLine.checkScript || commandLine.explainScript) {
        if (commandLine.scriptPath == nullptr) {
            platformReportError("no script was named");
            std::fputs(kTryHelp, stderr);
            return kExitScriptUnreadable;
        }
        const std::string scriptPath = platformScriptPath(commandLine.scriptPath);
        // A mistyped name's hint goes into their own error, in text and in JSON.
        const std::string meant = mistypedSceneMeant(commandLine.scriptPath, scriptPath);
        int status = 0;
        if (commandLine.explainScript) status = runSceneExplain(scriptPath.c_str(), meant);
        if (commandLine.checkScript) {
            status = runSceneCheck(scriptPath.c_str(),
                                   commandLine.jsonFormat ? CheckOutput::json : CheckOutput::text,
                                   meant);
        }
        platformExit(status);  // a failed write of the explanation is reported there
    }

    // Output files that cannot be written stop the program here, before it prints anything
    // or waits for a key: the user should not watch a show whose recording is lost.
    // A script read from standard input is compared as the file behind it; a bundled
    // scene's name stands for its installed file.
    const std::string scriptFile =
        commandLine.platform.scriptFromStandardInput ? std::string("/dev/stdin")
        : commandLine.scriptPath == nullptr          ? std::string()
                                                     : platformScriptPath(commandLine.scriptPath);
    if (!platformCheckOutputFiles(commandLine.platform,
                                  scriptFile.empty() ? nullptr : scriptFile.c_str())) {
        return kExitBadUsage;
    }

    PlatformOptions platformOptions = commandLine.platform;
    if (!takeScreensaverWindow(platformOptions)) return kExitBadUsage;
    platformStart(platformOptions);
    if (commandLine.scriptPath == nullptr) {
        platformReportError("no script was named");
        std::fputs(kTryHelp, stderr);
        platformSetVideoMode(kVideoModeText);
        platformExit(kExitScriptUnreadable);
    }

    show.state.objectTimer = 0;
    const std::string scriptPath = platformScriptPath(commandLine.scriptPath);
    stopIfMistypedScene(commandLine.scriptPath, scriptPath);
    // Under --watch the script is read once into memory; the reader takes it from there.
    WatchedScript watched;
    if (commandLine.watch) watched = readWatchedScript(scriptPath.c_str());
    readScript(commandLine.watch ? watched.readPath.c_str() : scriptPath.c_str(), show.scene);
    platformReadKey();
    graphicsOn(show.scene.palette);
    allocateFrameBuffers(show.buffers);
    if (commandLine.watch) {
        watchLoop(show, scriptPath.c_str(), watched, commandLine.platform.windowTitle,
                  commandLine.platform.screenshotPath, commandLine.platform.startFrame);
    } else {
        frameLoop(show, commandLine.platform.startFrame);
    }
    textMode();
    reportResults(show.state);
    platformExit(platformNormalExitStatus());
}
