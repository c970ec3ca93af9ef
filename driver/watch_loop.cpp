// The --watch loop. Each pass takes the waiting keys, looks at the script's stamp, and runs
// one frame with runFrame unless paused. A changed script is read once its stamp has stood
// still for a moment (editors write in steps), from a snapshot of its bytes so that the
// checker and the reader see the same text; only a script that the checker finds would
// run is read into the show, quietly, and the show starts again from it. Everything the
// loop has to say goes to standard error: standard output keeps exactly the show's text.
#include "driver/watch_loop.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "authoring/scene_check.h"
#include "driver/script_change.h"
#include "driver/timing.h"
#include "platform/platform.h"
#include "raster/raster.h"
#include "script/script.h"

namespace {

constexpr int kPausedWaitMs = 15;
constexpr std::size_t kScriptByteLimit = 256u << 20;
constexpr char kRefusedTitle[] = " - the last edit was refused (see standard error)";
constexpr char kPausedTitle[] =
    " - paused: Space resume, Right step, r restart, s screenshot, q quit";

struct Watch {
    const char* path = nullptr;
    std::string title;
    std::string screenshotBase;  // NAME of NAME-shot-N.png
    Scene lastGood;              // the scene as read, before the show turned its angles
    ScriptChange change;         // the script's stamps, last read and seen since
    bool paused = false;
    bool refused = false;  // the last change of the script was refused
    int shotNumber = 0;
};

void printWarnings(const char* path, const SceneCheck& check) {
    for (const SceneDiagnostic& warning : check.warnings) {
        std::string text = formatDiagnostic(path, warning);
        if (text.empty() || text.back() != '\n') text += '\n';
        std::fputs(text.c_str(), stderr);
    }
    std::fflush(stderr);
}

// The scene from its first frame: state, buffers, screen and palette as at a fresh start.
// The frame count and the start tick stay, so that the report times the whole show.
void restartScene(ShowRecords& show, const Watch& watch) {
    show.scene = watch.lastGood;
    ShowState& state = show.state;
    state.currentObject = 0;
    state.morphStep = 0;
    state.objectTimer = 0;
    state.bufferToggle = 0;
    state.depthMinimum = kDepthMinimumStart;
    state.depthMaximum = kDepthMaximumStart;
    show.points = PointList{};
    std::memset(show.buffers.a->pixel, 0, kFrameBytes);
    std::memset(show.buffers.b->pixel, 0, kFrameBytes);
    std::memset(platformVideoMemory(), 0, kFrameBytes);
    uploadPalette(show.scene.palette);
}

std::jmp_buf readStopped;
int readStopStatus = 0;

[[noreturn]] void trapReadStop(int status) {
    readStopStatus = status;
    std::longjmp(readStopped, 1);
}

// Reads the script as a trial: its summary lines are collected, not printed, and a stop
// (which the checker has already ruled out) returns false with the status instead of
// ending the show.
bool readQuietly(const char* path, Scene& scene, int& stopStatus) {
    scene = Scene{};
    PlatformTrial trial;
    trial.exitTrap = trapReadStop;
    platformBeginTrial(&trial);
    if (setjmp(readStopped) != 0) {
        platformEndTrial();
        stopStatus = readStopStatus;
        return false;
    }
    readScript(path, scene);
    platformEndTrial();
    return true;
}

void showTitle(const Watch& watch) {
    std::string title = watch.title;
    if (watch.refused) title += kRefusedTitle;
    if (watch.paused) title += kPausedTitle;
    platformSetTitle(title);
}

void keepLastGood(Watch& watch, const std::string& why) {
    platformReportError("%s; the last good scene goes on", why.c_str());
    platformRefreshDisplay();
    watch.refused = true;
    showTitle(watch);
}

// Reads the script that now stands at stamp; true when the show was started again with it.
bool reloadScript(ShowRecords& show, Watch& watch, const PlatformFileStamp& stamp) {
    const std::string quotedPath = platformQuotedPath(watch.path);
    std::string bytes;
    std::string error;
    if (!stamp.exists) {
        keepLastGood(watch, "cannot open script " + quotedPath + ": " + std::strerror(ENOENT));
        return false;
    }
    if (!platformReadFileBytes(watch.path, kScriptByteLimit, bytes, error)) {
        keepLastGood(watch, "cannot read script " + quotedPath + ": " + error);
        return false;
    }
    // Changed while it was read: the next look sees a new stamp and waits for it again.
    if (!(platformFileStamp(watch.path) == stamp)) return false;
    const char* snapshot = platformWriteScratchFile(bytes, error);
    if (snapshot == nullptr) {
        keepLastGood(watch, error);
        return false;
    }
    const SceneCheck check = checkScene(snapshot);
    printWarnings(watch.path, check);
    if (check.stopStatus != 0) {
        const std::string why = platformEscapedPath(watch.path) + ":" +
                                std::to_string(check.stopLine) + ": " + check.stopMessage +
                                " (the show would stop with status " +
                                std::to_string(check.stopStatus) + ")";
        keepLastGood(watch, why);
        return false;
    }
    platformCloseAllTextFiles();  // the earlier reads' files; the show never reads them again
    static Scene fresh;
    int stoppedWith = 0;
    if (!readQuietly(snapshot, fresh, stoppedWith)) {
        keepLastGood(watch, platformEscapedPath(watch.path) +
                                ": the script stops the show with status " +
                                std::to_string(stoppedWith));
        return false;
    }
    watch.lastGood = fresh;
    restartScene(show, watch);
    if (watch.refused) {
        watch.refused = false;
        showTitle(watch);
    }
    platformReportError("reloaded %s%s", platformEscapedPath(watch.path).c_str(),
                        check.warnings.empty() ? "" : " (with the warnings above)");
    platformRefreshDisplay();
    return true;
}

// Reloads the script once a change has stood still.
void watchScript(ShowRecords& show, Watch& watch) {
    const PlatformFileStamp stamp = platformFileStamp(watch.path);
    if (scriptChangeSettled(watch.change, stamp, platformMilliseconds())) {
        reloadScript(show, watch, stamp);
    }
}

void writeNumberedScreenshot(Watch& watch) {
    std::string name;
    do {
        name = watch.screenshotBase + "-shot-" + std::to_string(++watch.shotNumber) + ".png";
    } while (platformFileStamp(name.c_str()).exists);
    std::string error;
    if (platformSaveScreen(name.c_str(), error)) {
        platformReportError("wrote the screenshot %s", platformEscapedPath(name.c_str()).c_str());
    } else {
        platformReportError("cannot write the screenshot %s: %s",
                            platformEscapedPath(name.c_str()).c_str(), error.c_str());
    }
    platformRefreshDisplay();
}

// Handles the waiting keys; false when one of them ends the show. step is set by the right
// arrow while paused.
bool handleKeys(ShowRecords& show, Watch& watch, bool& step) {
    for (PlatformKey key = platformTakeKey(); key != PlatformKey::none; key = platformTakeKey()) {
        switch (key) {
            case PlatformKey::letterQ:
            case PlatformKey::escape:
                return false;
            case PlatformKey::space:
                watch.paused = !watch.paused;
                showTitle(watch);
                break;
            case PlatformKey::rightArrow:
                if (watch.paused) step = true;
                break;
            case PlatformKey::letterR:
                restartScene(show, watch);
                break;
            case PlatformKey::letterS:
                writeNumberedScreenshot(watch);
                break;
            default:
                break;
        }
    }
    return true;
}

}  // namespace

PlatformFileStamp reportScriptWarnings(const char* path) {
    const PlatformFileStamp stamp = platformFileStamp(path);
    const SceneCheck check = checkScene(path);
    // A script that stops is left to the reader, which stops exactly as the show does.
    if (check.stopStatus == 0) printWarnings(path, check);
    return stamp;
}

void watchLoop(ShowRecords& show, const char* path, const PlatformFileStamp& stamp,
               const std::string& title, const std::string& screenshotPath) {
    static Watch watch;  // holds a whole scene: kept out of the stack
    watch.path = path;
    watch.title = title;
    watch.screenshotBase = "smokedots";
    if (!screenshotPath.empty()) {
        watch.screenshotBase = screenshotPath;
        if (watch.screenshotBase.ends_with(".png")) {
            watch.screenshotBase.resize(watch.screenshotBase.size() - 4);
        }
    }
    watch.lastGood = show.scene;
    watch.change.loaded = stamp;

    startTiming(show.state, platformReadTicks());
    while (!platformEndRequested()) {
        bool step = false;
        if (!handleKeys(show, watch, step)) break;
        watchScript(show, watch);
        if (!watch.paused || step) {
            runFrame(show);
        } else {
            platformIdle(kPausedWaitMs);
        }
    }
    stopTiming(show.state, platformReadTicks());
}
