#include "authoring/scene_reading.h"

#include <setjmp.h>

#include "script/script.h"
#include "script/script_lines.h"

namespace {

jmp_buf stopPoint;
volatile int stopStatus = 0;
volatile bool limitReached = false;

[[noreturn]] void trapStop(int status) {
    stopStatus = status;
    longjmp(stopPoint, 1);
}

[[noreturn]] void trapLimit() {
    limitReached = true;
    longjmp(stopPoint, 1);
}

// The error line as the show writes it, without the program's name and the line feed.
std::string stopLineText(const std::string& standardError) {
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
    trial->discardOutput = true;
    platformBeginTrial(trial);
    readScript(path, *scene);
}

}  // namespace

SceneReading readSceneObserved(const char* path, ScriptObserver& observer) {
    // Everything the reading changes lives behind pointers that are set before the jump
    // point and never changed after it, so that it keeps its contents across a stop.
    const auto reading = std::make_unique<SceneReading>();
    const auto trial = std::make_unique<PlatformTrial>();
    reading->scene = std::make_unique<Scene>();

    startScriptPosition(nullptr, path == nullptr ? "script" : path);
    observer.limitReached = trapLimit;
    setScriptObserver(&observer);
    stopStatus = 0;
    limitReached = false;
    if (setjmp(stopPoint) == 0) readTrapped(path, reading->scene.get(), trial.get());
    platformEndTrial();
    setScriptObserver(nullptr);
    flushScriptObserver(observer);

    reading->stopStatus = stopStatus;
    reading->limitReached = limitReached;
    if (stopStatus != 0) {
        reading->stopLine = stopStatus == 6 ? 0 : scriptPosition().linesRead;
        reading->stopMessage = stopLineText(trial->standardError);
        reading->stopText = reading->stopMessage;
        const std::string location = std::string(scriptPosition().path) + ":" +
                                     std::to_string(scriptPosition().linesRead) + ": ";
        if (reading->stopText.compare(0, location.size(), location) == 0) {
            reading->stopText.erase(0, location.size());
        }
    }
    platformCloseTextFile(scriptPosition().file);
    startScriptPosition(nullptr, "script");
    return std::move(*reading);
}

SceneReading readSceneObserved(const char* path) {
    ScriptObserver dropping;
    dropping.lineHandler = [](void*, const std::vector<ScriptEvent>&) {};
    return readSceneObserved(path, dropping);
}
