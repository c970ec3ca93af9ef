// The settling of a watched script's changes.
#include "driver/script_change.h"

bool scriptChangeSettled(ScriptChange& change, const PlatformFileStamp& now, std::int64_t nowMs) {
    if (now == change.loaded) {
        change.pending = false;  // nothing changed, or it changed back
        return false;
    }
    if (!change.pending || !(now == change.pendingStamp)) {
        change.pending = true;  // a new stamp: its time starts now
        change.pendingStamp = now;
        change.pendingSinceMs = nowMs;
        return false;
    }
    if (nowMs - change.pendingSinceMs < kScriptStillForMs) return false;
    change.pending = false;
    change.loaded = now;
    return true;
}
