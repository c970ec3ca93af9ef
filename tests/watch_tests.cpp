// The --watch loop's view of its script: a change counts once the file has stood still,
// a change that goes on restarts the wait, one that is undone is dropped, and a settled
// stamp is not taken up again. The speed keys: a quarter to four times, and the show's
// time counted at the speed it went by at.
#include <gtest/gtest.h>

#include "driver/script_change.h"
#include "driver/watch_speed.h"

namespace {

PlatformFileStamp stampOf(std::int64_t size, std::int64_t modifiedNs) {
    PlatformFileStamp stamp;
    stamp.exists = true;
    stamp.inode = 7;
    stamp.size = size;
    stamp.modifiedNs = modifiedNs;
    return stamp;
}

TEST(ScriptChange, SettlesOnceStillForTheWholeWait) {
    const PlatformFileStamp first = stampOf(100, 1);
    const PlatformFileStamp half = stampOf(40, 2);  // an editor's first step
    const PlatformFileStamp whole = stampOf(120, 3);
    ScriptChange change;
    change.loaded = first;

    struct Step {
        PlatformFileStamp seen;
        std::int64_t atMs;
        bool settled;
    } steps[] = {
        {first, 0, false},     // nothing changed
        {half, 10, false},     // a change: the wait starts
        {half, 200, false},    // not still long enough
        {whole, 240, false},   // changed again: the wait starts again
        {whole, 480, false},   // 240 ms still
        {whole, 490, true},    // 250 ms still: taken up
        {whole, 5000, false},  // the same stamp is not taken up twice
        {half, 5010, false},   // changed ...
        {whole, 5020, false},  // ... and changed back before it settled: dropped
        {whole, 9000, false},
        {PlatformFileStamp{}, 9010, false},  // deleted: a change like any other
        {PlatformFileStamp{}, 9260, true},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(scriptChangeSettled(change, step.seen, step.atMs), step.settled)
            << "at " << step.atMs << " ms";
    }
    EXPECT_FALSE(change.loaded.exists);
}

TEST(WatchSpeed, HalvesAndDoublesWithinAQuarterAndFourTimes) {
    struct Step {
        int steps;
        bool changed;
        const char* name;
    } steps[] = {
        {-1, true, "1/2"}, {-1, true, "1/4"}, {-1, false, "1/4"}, {+1, true, "1/2"},
        {+1, true, "1"},   {+1, true, "2"},   {+1, true, "4"},    {+1, false, "4"},
    };
    WatchSpeed speed;
    startWatchSpeed(speed, 0);
    EXPECT_EQ(watchSpeedName(speed), "1");
    for (const Step& step : steps) {
        EXPECT_EQ(changeWatchSpeed(speed, step.steps, 0), step.changed) << step.name;
        EXPECT_EQ(watchSpeedName(speed), step.name);
    }
    EXPECT_DOUBLE_EQ(watchSpeedFactor(speed), 4.0);
}

TEST(WatchSpeed, TicksCountAtTheSpeedTheyWentByAt) {
    WatchSpeed speed;
    const std::uint32_t start = 0xffffff00u;  // the tick counter wraps during the show
    startWatchSpeed(speed, start);
    EXPECT_EQ(watchSpeedTicks(speed, start + 100), 100u);  // full speed: the ticks as they are
    changeWatchSpeed(speed, -1, start + 100);              // 200 ticks at half speed count 100
    changeWatchSpeed(speed, -1, start + 300);              // 400 at a quarter count 100
    changeWatchSpeed(speed, +3, start + 700);              // 50 at double count 100
    EXPECT_EQ(watchSpeedTicks(speed, start + 750), 400u);
}

TEST(WatchSpeed, PausedTicksCountNothingAndACountStartsAfresh) {
    WatchSpeed speed;
    startWatchSpeed(speed, 1000);
    pauseWatchSpeed(speed, true, 1100);             // 100 ticks before the pause
    EXPECT_EQ(watchSpeedTicks(speed, 5000), 100u);  // none while paused
    changeWatchSpeed(speed, -1, 5100);              // a speed key in the pause
    pauseWatchSpeed(speed, false, 6000);
    EXPECT_EQ(watchSpeedTicks(speed, 6200), 200u);  // 200 at half speed count 100
    // The shown frames begin: the count starts from there, at the speed and pause it has.
    restartWatchSpeedCount(speed, 6200);
    EXPECT_EQ(watchSpeedTicks(speed, 6240), 20u);
    EXPECT_EQ(watchSpeedName(speed), "1/2");
}

}  // namespace
