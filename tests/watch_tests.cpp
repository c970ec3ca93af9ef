// The --watch loop's view of its script: a change counts once the file has stood still,
// a change that goes on restarts the wait, one that is undone is dropped, and a settled
// stamp is not taken up again.
#include <gtest/gtest.h>

#include "driver/script_change.h"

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

}  // namespace
