// Fuzzing of the script reader, the scene checker and a short show: arbitrary bytes are
// read as a scene script, checked and explained as --check and --explain do, and what they
// set up runs for a few dozen frames without a display, then the report is printed. The
// checker must stop exactly where the show stops: with the same status, or not at all. A finished
// show and the stops with status 5 (a picture breaks its limits) or 6 (the script cannot be opened)
// are the only outcomes allowed; anything else (a crash, a sanitizer report, a hang, another exit
// status) is a finding.
//
// The stops end the process through platformExit; the fuzzing build's exit trap brings
// them back here instead, and the script file, which the show never closes, is closed
// after each input. Standard output goes to /dev/null unless SMOKEDOTS_FUZZ_VERBOSE is set.
#include <fcntl.h>
#include <setjmp.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "authoring/scene_check.h"
#include "authoring/scene_explain.h"
#include "driver/frame_loop.h"
#include "driver/timing.h"
#include "platform/fuzz_hooks.h"
#include "platform/platform.h"
#include "raster/raster.h"
#include "script/script.h"

namespace {

constexpr int kFramesPerInput = 40;
constexpr int kExitPictureLimits = 5;
constexpr int kExitScriptUnreadable = 6;

// The script is an in-memory file, opened by the reader through its /proc path.
int scriptDescriptor = -1;
char scriptPath[64];

jmp_buf exitPoint;
volatile int trappedStatus = 0;

ShowRecords show;
FrameBuffers frameBuffers;

[[noreturn]] void trapExit(int status) {
    trappedStatus = status;
    longjmp(exitPoint, 1);
}

void writeScript(const std::uint8_t* data, std::size_t size) {
    if (ftruncate(scriptDescriptor, 0) != 0) std::abort();
    std::size_t written = 0;
    while (written < size) {
        const ssize_t got =
            pwrite(scriptDescriptor, data + written, size - written, static_cast<off_t>(written));
        if (got <= 0) std::abort();
        written += static_cast<std::size_t>(got);
    }
}

// Every record as the program starts with it, and the buffers cleared as allocation does.
void resetShow() {
    show.scene = Scene{};
    show.state = ShowState{};
    show.points = PointList{};
    show.buffers = frameBuffers;
    std::memset(frameBuffers.a->pixel, 0, kFrameBytes);
    std::memset(frameBuffers.b->pixel, 0, kFrameBytes);
    std::memset(platformVideoMemory(), 0, kFrameBytes);
}

// The program's own order: script, start key, graphics, frames, text mode, report.
void runShortShow() {
    show.state.objectTimer = 0;
    readScript(scriptPath, show.scene);
    platformReadKey();  // no platform started: returns at once
    graphicsOn(show.scene.palette);
    startTiming(show.state, platformReadTicks());
    for (int frame = 0; frame < kFramesPerInput; ++frame) runFrame(show);
    stopTiming(show.state, platformReadTicks());
    textMode();
    reportResults(show.state);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scriptDescriptor = memfd_create("smokedots-fuzz-script", 0);
    if (scriptDescriptor < 0) {
        std::perror("memfd_create");
        std::abort();
    }
    std::snprintf(scriptPath, sizeof scriptPath, "/proc/self/fd/%d", scriptDescriptor);
    if (std::getenv("SMOKEDOTS_FUZZ_VERBOSE") == nullptr) {
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            dup2(devNull, STDOUT_FILENO);
            close(devNull);
        }
    }
    platformSetExitTrap(trapExit);
    allocateFrameBuffers(frameBuffers);
    return 0;
}

namespace {

// The checker's and the explainer's reading of the script, which must not touch the show.
int checkAndExplain() {
    const SceneCheck check = checkScene(scriptPath);
    std::size_t text = 0;
    for (const SceneDiagnostic& diagnostic : check.warnings) {
        text += formatDiagnostic(scriptPath, diagnostic).size();
    }
    const SceneExplanation explanation = explainScene(scriptPath);
    if (explanation.stopStatus != check.stopStatus || text == static_cast<std::size_t>(-1)) {
        std::fprintf(stderr, "smokedots fuzz: --check stops with %d, --explain with %d\n",
                     check.stopStatus, explanation.stopStatus);
        std::abort();
    }
    return check.stopStatus;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    writeScript(data, size);
    const int checkedStatus = checkAndExplain();
    resetShow();
    trappedStatus = 0;
    if (setjmp(exitPoint) == 0) {
        runShortShow();
    } else if (trappedStatus != kExitPictureLimits && trappedStatus != kExitScriptUnreadable) {
        std::fprintf(stderr, "smokedots fuzz: the script ended the program with status %d\n",
                     trappedStatus);
        std::abort();
    }
    if (trappedStatus != checkedStatus) {
        std::fprintf(stderr, "smokedots fuzz: the show stopped with %d, the checker with %d\n",
                     trappedStatus, checkedStatus);
        std::abort();
    }
    std::fflush(stdout);
    platformCloseAllTextFiles();
    return 0;
}
