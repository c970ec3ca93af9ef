// When a watched script counts as changed: its stamp differs from the one last read and
// has then stood still for a while, since editors write a file in several steps.
#pragma once

#include <cstdint>

#include "platform/platform.h"

inline constexpr std::int64_t kScriptStillForMs = 250;

struct ScriptChange {
    PlatformFileStamp loaded;  // the stamp last read, or last refused
    bool pending = false;      // a new stamp was seen and is waiting to stand still
    PlatformFileStamp pendingStamp;
    std::int64_t pendingSinceMs = 0;
};

// Given the stamp seen now, true once a new stamp has stood still for kScriptStillForMs;
// it then becomes the loaded stamp, so the same content is not taken up twice.
bool scriptChangeSettled(ScriptChange& change, const PlatformFileStamp& now, std::int64_t nowMs);
