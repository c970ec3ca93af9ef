// Helpers shared by the tests that build scenes in code and run whole shows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/records.h"

// Appends the dot (x, y, z) to an object's lists.
inline void addDot(SceneObject& object, int x, int y, int z = 0) {
    object.x[object.dotCount] = static_cast<std::int16_t>(x);
    object.y[object.dotCount] = static_cast<std::int16_t>(y);
    object.z[object.dotCount] = static_cast<std::int16_t>(z);
    object.dotCount += 1;
}

// FNV-1a of a screen or a buffer: the digest that whole-show regressions keep.
inline std::uint32_t fnv1a(const std::uint8_t* bytes, std::size_t size) {
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 16777619u;
    }
    return hash;
}
