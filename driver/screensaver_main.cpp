// The screensaver's entry (smokedots.scr, Windows): the command line Windows gives a
// screensaver, then the settings dialog, or the show full screen until a key, a click or a
// mouse move, or the show drawn into the preview window until Windows closes it. The show
// is the program's own, the scene and the speed taken from the settings file; there is no
// prompt (no console), and no report, which nobody would see.
#include <string>
#include <vector>

#include "driver/frame_loop.h"
#include "driver/screensaver_command.h"
#include "platform/platform.h"
#include "raster/raster.h"
#include "script/script.h"

namespace {

ShowRecords show;

constexpr int kExitBadUsage = 2;
constexpr int kExitSettingsUnwritten = 1;

// The scenes the dialog offers: every bundled and user scene, and the one chosen before
// when it is a path of its own.
std::vector<std::string> sceneChoices(const std::string& current) {
    std::vector<std::string> names;
    bool listed = false;
    for (const BundledScene& scene : platformBundledScenes()) {
        names.push_back(scene.name);
        listed = listed || scene.name == current;
    }
    if (!listed) names.push_back(current);
    return names;
}

int runSettings(const ScreensaverCommand& command, ScreensaverSettings settings) {
    const std::vector<std::string> scenes = sceneChoices(settings.scene);
    std::vector<std::string> speeds;
    int speed = 1;
    for (const ScreensaverSpeed& choice : kScreensaverSpeeds) {
        if (choice.framesPerSecond == settings.framesPerSecond)
            speed = static_cast<int>(speeds.size());
        speeds.emplace_back(choice.name);
    }
    int scene = 0;
    while (scene < static_cast<int>(scenes.size()) && scenes[scene] != settings.scene) ++scene;
    if (!platformScreensaverDialog(command.window, scenes, speeds, scene, speed)) return 0;
    settings.scene = scenes[scene];
    settings.framesPerSecond = kScreensaverSpeeds[speed].framesPerSecond;
    std::string error;
    if (!platformWriteScreensaverSettings(formatScreensaverSettings(settings), error)) {
        platformReportError("cannot keep the screensaver's settings: %s", error.c_str());
        return kExitSettingsUnwritten;
    }
    return 0;
}

// The default scene when the chosen one has gone since it was chosen, so that the
// screensaver still shows something.
void keepToAScene(ScreensaverSettings& settings) {
    if (platformFileStamp(platformScriptPath(settings.scene.c_str()).c_str()).exists) return;
    settings.scene = ScreensaverSettings{}.scene;
}

}  // namespace

int main(int argumentCount, char** arguments) {
    platformUtf8Arguments(argumentCount, arguments);
    const ScreensaverCommand command =
        parseScreensaverCommand(std::vector<std::string>(arguments + 1, arguments + argumentCount));
    if (command.mode == ScreensaverMode::invalid) {
        platformReportError("%s", command.error.c_str());
        return kExitBadUsage;
    }
    int status = 0;
    if (platformScreensaverHandOver(status)) return status;
    ScreensaverSettings settings = parseScreensaverSettings(platformReadScreensaverSettings());
    if (command.mode == ScreensaverMode::settings) return runSettings(command, settings);

    keepToAScene(settings);
    const std::string script = platformScriptPath(settings.scene.c_str());
    PlatformOptions options;
    options.displayChosen = true;
    options.framesPerSecond = settings.framesPerSecond;
    options.windowTitle = "smokedots - " + settings.scene;
    if (command.mode == ScreensaverMode::show) {
        options.fullscreen = true;
        options.endsOnMouse = true;
    } else {
        // A handle of at most 32 bits (parseScreensaverCommand).
        options.foreignWindow = static_cast<unsigned long>(command.window);
    }
    platformStart(options);
    readScript(script.c_str(), show.scene);
    platformReadKey();  // returns at once: no console, or another program's window
    graphicsOn(show.scene.palette);
    allocateFrameBuffers(show.buffers);
    frameLoop(show);
    platformExit(platformNormalExitStatus());
}
