#include "authoring/scene_reading.h"

#include <setjmp.h>

#include "script/script.h"
#include "script/script_lines.h"

namespace {

jmp_buf stopPoint;
volatile int stopStatus = 0;

[[noreturn]] void trapStop(int status) {
    stopStatus = status;
    longjmp(stopPoint, 1);
}

// The error line as the show writes it, without the program's name and the line feed.
std::string stopText(const std::string& standardError) {
    std::string text = standardError;
    const std::string prefix = "smokedots: ";
    if (text.compare(0, prefix.size(), prefix) == 0) text.erase(0, prefix.size());
    while (!text.empty() && text.back() == '\n') text.pop_back();
    const std::size_t lineEnd = text.find('\n');
    if (lineEnd != std::string::npos) text.erase(lineEnd);
    return text;
}

// The reading itself, apart so that nothing with a destructor lives in the frame that the
// stop jumps over.
void readTrapped(const char* path, Scene* scene, PlatformTrial* trial) {
    trial->exitTrap = trapStop;
    platformBeginTrial(trial);
    readScript(path, *scene);
}

}  // namespace

SceneReading readSceneObserved(const char* path) {
    // Everything the reading changes lives behind pointers that are set before the jump
    // point and never changed after it, so that it keeps its contents across a stop.
    const auto reading = std::make_unique<SceneReading>();
    const auto trial = std::make_unique<PlatformTrial>();
    reading->scene = std::make_unique<Scene>();

    startScriptPosition(nullptr, path == nullptr ? "script" : path);
    setScriptObserver(&reading->observer);
    stopStatus = 0;
    if (setjmp(stopPoint) == 0) readTrapped(path, reading->scene.get(), trial.get());
    platformEndTrial();
    setScriptObserver(nullptr);

    reading->stopStatus = stopStatus;
    if (stopStatus != 0) {
        reading->stopLine = stopStatus == 6 ? 0 : scriptPosition().linesRead;
        reading->stopMessage = stopText(trial->standardError);
    }
    reading->consoleText = std::move(trial->standardOutput);
    platformCloseTextFile(scriptPosition().file);
    startScriptPosition(nullptr, "script");
    return std::move(*reading);
}
