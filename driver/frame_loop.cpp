// The frame loop: the order of the stages of one frame.
#include "driver/frame_loop.h"

#include "driver/timing.h"
#include "motion/motion.h"
#include "platform/platform.h"
#include "raster/raster.h"

void runFrame(ShowRecords& show) {
    SceneSettings& settings = show.scene.settings;
    ShowState& state = show.state;

    state.frameCount += 1;
    // The flip comes first, so newestBuffer names the freshly smoked picture. It is presented
    // before this frame's dots are plotted into it; they are first seen in a later frame.
    smokeAndFlip(show.buffers, state, settings.windShift);
    presentFrame(newestBuffer(show.buffers, state));
    // Tested once a frame: a change the timer makes to morphStep is acted on in the next frame.
    if (state.morphStep == 0) {
        buildStaticFrame(settings, state, show.scene.objects, show.points);
        advanceObjectTimer(settings, state, show.scene.objects);
    } else {
        buildMorphFrame(settings, state, show.scene.objects, show.points);
        advanceMorphStep(settings, state);
    }
    if (settings.renderMode == RenderMode::dot) {
        plotDots(show.points, newestBuffer(show.buffers, state));
    }
}

void frameLoop(ShowRecords& show, std::int64_t unshownFrames) {
    startTiming(show.state, platformReadTicks());
    std::int64_t framesRun = 0;
    while (!platformKeyWaiting()) {
        runFrame(show);
        if (++framesRun == unshownFrames) {
            // The last unseen frame: the shown ones are timed from here.
            show.state.startTicks = platformReadTicks();
            show.state.frameCount = 0;
        }
    }
    stopTiming(show.state, platformReadTicks());
    // Ended during the unseen frames (a signal): none was shown, so none counts.
    if (framesRun < unshownFrames) {
        show.state.frameCount = 0;
        show.state.elapsedTicks = 0;
    }
}
