// The --watch loop. Each pass takes the waiting keys, looks at the script's stamp, and runs
// one frame with runFrame unless paused. A changed script is read once its stamp has stood
// still for a moment (editors write in steps); reading and checking it is background work,
// so that the show keeps its pace while a large edit is read, and the script is opened
// without ever waiting (a FIFO put in its place is refused, not waited for). The checker
// and the reader see the same snapshot of its bytes; only a script that the checker finds
// would run is read into the show, quietly, and the show starts again from it. The title
// counts the scene's frames and the rate they are shown at. Everything the loop has to say
// goes to standard error: standard output keeps exactly the show's text.
#include "driver/watch_loop.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string_view>

#include "authoring/diagnostic_format.h"
#include "authoring/scene_check.h"
#include "driver/script_change.h"
#include "driver/timing.h"
#include "driver/watch_speed.h"
#include "platform/platform.h"
#include "raster/raster.h"
#include "script/script.h"

namespace {

constexpr int kPausedWaitMs = 15;
constexpr int kCancelWaitMs = 200;
constexpr std::int64_t kTitleIntervalMs = 500;  // the counter and the rate in the title
constexpr std::int64_t kEndCheckFrames = 1024;  // frames re-run between looks at the end
constexpr int kScreenshotCopies = 1000;         // NAME-F-2.png up to this many of a frame
constexpr std::size_t kScriptByteLimit = 256u << 20;
constexpr int kExitScriptUnreadable = 6;
constexpr char kRefusedTitle[] = " - the last edit was refused (see standard error)";
constexpr char kPausedTitle[] =
    " - paused: Space resume, Left/Right step, r restart, s screenshot, q quit";

// One reload, read and checked in the background: what it was given and what it found.
constexpr char kGoesOn[] = "; the last good scene goes on";

struct Reload {
    std::string path;
    PlatformFileStamp stamp;
    bool changedMeanwhile = false;     // the script changed while it was read: nothing to do
    std::string warnings;              // the checker's warnings, ready for standard error
    std::string refusal;               // not empty: why the last good scene goes on
    const char* refusalEnd = kGoesOn;  // what the refusal line ends with
    Scene scene;                       // the new scene, when there is no refusal
};

struct Watch {
    const char* path = nullptr;
    bool watched = true;  // false: the script is not a regular file
    std::string title;
    std::string screenshotBase;  // NAME of NAME-F.png
    Scene lastGood;              // the scene as read, before the show turned its angles
    ScriptChange change;         // the script's stamps, last read and seen since
    bool reloading = false;      // a Reload is under way in the background
    bool paused = false;
    bool refused = false;            // the last change of the script was refused
    std::int64_t frame = 0;          // frames of the scene since it started
    std::int64_t unshownFrames = 0;  // --start-frame: the first frames, run unseen
    std::int64_t framesRun = 0;      // frames run forward since the loop began
    WatchSpeed speed;
    std::int64_t rateSinceMs = 0;  // the rate in the title counts frames from then
    std::int64_t rateFrames = 0;
    double rate = 0;  // frames shown per second, as the title gives it
    // Keys that came during a back-step and were not for it, handled after it in order.
    std::deque<PlatformKey> heldKeys;
};

std::string warningsText(const char* path, const SceneCheck& check) {
    std::string all;
    for (const SceneDiagnostic& warning : check.warnings) {
        std::string text = formatDiagnostic(path, warning);
        if (text.empty() || text.back() != '\n') text += '\n';
        all += text;
    }
    return all;
}

// The scene from its first frame: state, buffers, screen and palette as at a fresh start.
// The frame count and the start tick stay, so that the report times the whole show.
void restartScene(ShowRecords& show, Watch& watch) {
    watch.frame = 0;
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

// Reads the script as a trial: its summary lines are neither printed nor kept (a long
// script would otherwise be held twice over in their text), and a stop (which the checker
// has already ruled out) returns false with the status instead of ending the show.
bool readQuietly(const char* path, Scene& scene, int& stopStatus) {
    scene = Scene{};
    PlatformTrial trial;
    trial.discardOutput = true;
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

// The background half of a reload: reads, checks and reads into a scene, touching
// nothing of the show's.
void runReload(void* data) {
    Reload& reload = *static_cast<Reload*>(data);
    const char* path = reload.path.c_str();
    const std::string quotedPath = platformQuotedPath(path);
    const PlatformFileBytes file = platformReadRegularFile(path, kScriptByteLimit);
    if (!file.opened) {
        reload.refusal = "cannot open script " + quotedPath + ": " + file.error;
        return;
    }
    if (!file.regular) {
        reload.refusal = quotedPath + " is no longer a regular file";
        return;
    }
    if (!file.read) {
        reload.refusal = "cannot read script " + quotedPath + ": " + file.error;
        return;
    }
    // Changed while it was read: the next look sees a new stamp and waits for it again.
    if (!(platformFileStamp(path) == reload.stamp)) {
        reload.changedMeanwhile = true;
        return;
    }
    std::string error;
    const char* snapshot = platformWriteScratchFile(file.bytes, error);
    if (snapshot == nullptr) {
        reload.refusal = error;
        return;
    }
    const SceneCheck check = checkScene(snapshot);
    reload.warnings = warningsText(path, check);
    if (check.stopStatus != 0) {
        // Located as the user named the script, once, in the form of --check's errors.
        reload.refusal = diagnosticHeadline(path, check.stop);
        reload.refusalEnd = " (the last good scene keeps running)";
        return;
    }
    platformCloseAllTextFiles();  // the earlier reads' files; the show never reads them again
    int stoppedWith = 0;
    if (!readQuietly(snapshot, reload.scene, stoppedWith)) {
        reload.refusal = platformEscapedPath(path) + ": the script stops the show with status " +
                         std::to_string(stoppedWith);
    }
}

void showTitle(const Watch& watch) {
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.1f", watch.rate);
    std::string title = watch.title + " - frame " + std::to_string(watch.frame);
    if (!watch.paused) title += std::string(", ") + rate + " fps";
    if (watch.speed.shift != 0) title += ", speed " + watchSpeedName(watch.speed);
    if (watch.refused) title += kRefusedTitle;
    if (watch.paused) title += kPausedTitle;
    platformSetTitle(title);
}

void keepLastGood(Watch& watch, const std::string& why, const std::string& end = kGoesOn) {
    platformReportError("%s%s", why.c_str(), end.c_str());
    platformRefreshDisplay();
    watch.refused = true;
    showTitle(watch);
}

Reload reload;  // holds a whole scene: kept out of the stack

// Takes up a finished reload: its warnings, then the new scene or the refusal.
void finishReload(ShowRecords& show, Watch& watch) {
    watch.reloading = false;
    if (reload.changedMeanwhile) return;  // the new stamp is a change of its own
    if (!reload.warnings.empty()) {
        std::fputs(reload.warnings.c_str(), stderr);
        std::fflush(stderr);
    }
    if (!reload.refusal.empty()) {
        keepLastGood(watch, reload.refusal, reload.refusalEnd);
        return;
    }
    watch.lastGood = reload.scene;
    restartScene(show, watch);
    if (watch.refused) {
        watch.refused = false;
        showTitle(watch);
    }
    platformReportError("reloaded %s%s", platformEscapedPath(watch.path).c_str(),
                        reload.warnings.empty() ? "" : " (with the warnings above)");
    platformRefreshDisplay();
}

// Starts a reload once a change has stood still, and takes it up once it is done.
void watchScript(ShowRecords& show, Watch& watch) {
    if (!watch.watched) return;
    if (watch.reloading) {
        if (platformBackgroundJobDone()) finishReload(show, watch);
        return;
    }
    const PlatformFileStamp stamp = platformFileStamp(watch.path);
    if (!scriptChangeSettled(watch.change, stamp, platformMilliseconds())) return;
    if (!stamp.exists) {
        keepLastGood(watch, "cannot open script " + platformQuotedPath(watch.path) + ": " +
                                std::strerror(stamp.lookupError));
        return;
    }
    reload = Reload{};
    reload.path = watch.path;
    reload.stamp = stamp;
    // Without a thread of its own (none could be started) the reload holds up the show once.
    if (!platformStartBackgroundJob(runReload, &reload)) runReload(&reload);
    watch.reloading = true;
    // Where the job ran to its end at once, it is taken up now.
    if (platformBackgroundJobDone()) finishReload(show, watch);
}

// NAME-F.png for frame F of the scene; a name already taken (a link that leads nowhere
// too) is left alone for the next free NAME-F-2.png, NAME-F-3.png, ... The screenshot
// service then puts the file there only while the name is still free.
void writeFrameScreenshot(const Watch& watch) {
    const std::string base = watch.screenshotBase + "-" + std::to_string(watch.frame);
    std::string name = base + ".png";
    int copy = 1;
    while (platformNameTaken(name.c_str()) && copy < kScreenshotCopies) {
        name = base + "-" + std::to_string(++copy) + ".png";
    }
    std::string error;
    const std::string quoted = platformQuotedPath(name.c_str());
    if (copy == kScreenshotCopies) {
        platformReportError("cannot write the screenshot %s: the names up to it are all taken",
                            quoted.c_str());
    } else if (platformSaveScreen(name.c_str(), error)) {
        platformReportError("wrote the screenshot %s", quoted.c_str());
    } else {
        platformReportError("cannot write the screenshot %s: %s", quoted.c_str(), error.c_str());
    }
    platformRefreshDisplay();
}

// One frame of the scene, counted. The report times the shown frames from the last unseen
// one on; a frame stepped while paused is part of the pause, which the report leaves out.
void runWatchedFrame(ShowRecords& show, Watch& watch) {
    runFrame(show);
    ++watch.frame;
    ++watch.rateFrames;
    if (watch.paused) show.state.frameCount -= 1;
    if (++watch.framesRun == watch.unshownFrames) {
        show.state.frameCount = 0;
        restartWatchSpeedCount(watch.speed, platformReadTicks());
    }
}

// The scene one frame back: run again from its start, unseen and unpaced, as --start-frame
// runs the frames before the first one shown; the report counts none of them again. Far
// into a scene that takes seconds, so the keys are read meanwhile: q or Escape ends the
// show at once (false), a further Left takes the same run one more frame back instead of
// queuing a run of its own, and the other keys wait until the step is done.
bool stepBack(ShowRecords& show, Watch& watch) {
    if (watch.frame == 0) return true;
    std::int64_t target = watch.frame - 1;
    const std::uint32_t frameCount = show.state.frameCount;
    bool goesOn = true;
    restartScene(show, watch);
    platformSetFramesUnseen(true);
    while (watch.frame < target) {
        if (watch.frame % kEndCheckFrames == 0) {
            if (platformEndRequested()) break;
            for (PlatformKey key = platformTakeKey(); key != PlatformKey::none && goesOn;
                 key = platformTakeKey()) {
                if (key == PlatformKey::letterQ || key == PlatformKey::escape) {
                    goesOn = false;
                } else if (key == PlatformKey::leftArrow) {
                    if (target > 0) --target;
                } else {
                    watch.heldKeys.push_back(key);
                }
            }
            if (!goesOn) break;
            if (watch.frame > target) restartScene(show, watch);  // already past the new one
            if (watch.frame == target) break;
        }
        runFrame(show);
        ++watch.frame;
    }
    platformSetFramesUnseen(false);
    show.state.frameCount = frameCount;
    return goesOn;
}

void changeSpeed(Watch& watch, int steps) {
    if (!changeWatchSpeed(watch.speed, steps, platformReadTicks())) return;
    platformSetPaceScale(watchSpeedFactor(watch.speed));
    showTitle(watch);
}

// The counter and the rate in the title, twice a second while the show runs.
void updateTitle(Watch& watch) {
    const std::int64_t nowMs = platformMilliseconds();
    const std::int64_t spanMs = nowMs - watch.rateSinceMs;
    if (spanMs < kTitleIntervalMs) return;
    watch.rate = static_cast<double>(watch.rateFrames) * 1000.0 / static_cast<double>(spanMs);
    watch.rateSinceMs = nowMs;
    watch.rateFrames = 0;
    showTitle(watch);
}

// Handles the waiting keys; false when one of them ends the show. step is set by the right
// arrow while paused.
PlatformKey nextKey(Watch& watch) {
    if (watch.heldKeys.empty()) return platformTakeKey();
    const PlatformKey key = watch.heldKeys.front();
    watch.heldKeys.pop_front();
    return key;
}

bool handleKeys(ShowRecords& show, Watch& watch, bool& step) {
    for (PlatformKey key = nextKey(watch); key != PlatformKey::none; key = nextKey(watch)) {
        switch (key) {
            case PlatformKey::letterQ:
            case PlatformKey::escape:
                return false;
            case PlatformKey::space:
                watch.paused = !watch.paused;
                pauseWatchSpeed(watch.speed, watch.paused, platformReadTicks());
                watch.rateSinceMs = platformMilliseconds();
                watch.rateFrames = 0;
                showTitle(watch);
                break;
            case PlatformKey::rightArrow:
                if (watch.paused) step = true;
                break;
            case PlatformKey::leftArrow:
                if (watch.paused) {
                    if (!stepBack(show, watch)) return false;
                    showTitle(watch);
                }
                break;
            case PlatformKey::comma:
                changeSpeed(watch, -1);
                break;
            case PlatformKey::period:
                changeSpeed(watch, +1);
                break;
            case PlatformKey::letterR:
                restartScene(show, watch);
                showTitle(watch);
                break;
            case PlatformKey::letterS:
                writeFrameScreenshot(watch);
                break;
            default:
                break;
        }
    }
    return true;
}

// NAME of the s key's NAME-F.png: the screenshot's path without ".png", else the script's
// name without its folder and ".scene", in the current folder.
std::string screenshotBase(const char* path, const std::string& screenshotPath) {
    std::string base = screenshotPath;
    if (base.empty()) {
        base = path;
        base.erase(0, base.find_last_of('/') + 1);  // npos + 1 is 0: no folder
        if (base.ends_with(".scene")) base.resize(base.size() - 6);
        if (base.empty() || base == "." || base == "..") base = "smokedots";
    }
    // ".png" in any case, as the listed screenshots take it (Shot.PNG gives Shot-F.png).
    constexpr std::string_view kPng = ".png";
    if (base.size() > kPng.size() &&
        std::equal(kPng.begin(), kPng.end(), base.end() - kPng.size(), [](char a, char b) {
            return a == std::tolower(static_cast<unsigned char>(b));
        })) {
        base.resize(base.size() - kPng.size());
    }
    return base;
}

}  // namespace

WatchedScript readWatchedScript(const char* path) {
    WatchedScript script;
    script.readPath = path;
    script.stamp = platformFileStamp(path);
    const PlatformFileBytes file = platformReadWholeFile(path, kScriptByteLimit);
    if (!file.read) {
        // One that cannot be opened stops in the reader, exactly as the show stops.
        if (!file.opened) return script;
        platformReportError("cannot read script %s: %s", platformQuotedPath(path).c_str(),
                            file.error.c_str());
        platformSetVideoMode(kVideoModeText);
        platformExit(kExitScriptUnreadable);
    }
    std::string error;
    const char* snapshot = platformWriteScratchFile(file.bytes, error);
    if (snapshot == nullptr) {
        // Without a snapshot the checker reads the script itself, as long as it is a file.
        if (!file.regular) {
            platformReportError("%s", error.c_str());
            platformSetVideoMode(kVideoModeText);
            platformExit(kExitScriptUnreadable);
        }
    } else {
        script.readPath = snapshot;
    }
    script.watched = file.regular;
    const SceneCheck check = checkScene(script.readPath.c_str());
    if (check.stopStatus == 0) std::fputs(warningsText(path, check).c_str(), stderr);
    if (!script.watched && std::strcmp(path, "-") == 0) {
        platformReportError("the script from standard input was read once and will not be watched");
    } else if (!script.watched) {
        platformReportError("%s is not a regular file: it was read once and will not be watched",
                            platformQuotedPath(path).c_str());
    }
    std::fflush(stderr);
    return script;
}

void watchLoop(ShowRecords& show, const char* path, const WatchedScript& script,
               const std::string& title, const std::string& screenshotPath,
               std::int64_t unshownFrames) {
    static Watch watch;  // holds a whole scene: kept out of the stack
    watch.unshownFrames = unshownFrames;
    watch.path = path;
    watch.watched = script.watched;
    watch.title = title;
    watch.screenshotBase = screenshotBase(path, screenshotPath);
    watch.lastGood = show.scene;
    watch.change.loaded = script.stamp;

    startTiming(show.state, platformReadTicks());
    startWatchSpeed(watch.speed, show.state.startTicks);
    watch.rateSinceMs = platformMilliseconds();
    showTitle(watch);
    while (!platformEndRequested()) {
        bool step = false;
        if (!handleKeys(show, watch, step)) break;
        watchScript(show, watch);
        if (!watch.paused || step) {
            runWatchedFrame(show, watch);
            if (step) showTitle(watch);
        } else {
            platformIdle(kPausedWaitMs);
        }
        if (!watch.paused) updateTitle(watch);
    }
    // Time at another speed counts at that speed: the rate reads as the show's own.
    show.state.elapsedTicks = watchSpeedTicks(watch.speed, platformReadTicks());
    // Ended during the unseen frames: none was shown, so none counts.
    if (watch.framesRun < watch.unshownFrames) {
        show.state.frameCount = 0;
        show.state.elapsedTicks = 0;
    }
    // A reload still under way is told to stop; the report does not wait long for it.
    if (watch.reloading) {
        platformCancelBackgroundJob();
        platformWaitForBackgroundJob(kCancelWaitMs);
    }
}
