// The shared records of the show: what the scene script sets, the run-time state of the
// show, the object pictures, the frame's screen points, the palette and the frame buffers.
// Every subsystem reads and changes these plain records; the driver owns one static set
// of them for the whole run. Widths are part of the behaviour: the show computes with
// 16-bit and 32-bit two's-complement values exactly as declared here.
#pragma once

#include <cstddef>
#include <cstdint>

// Screen geometry of graphics mode 13h.
inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kFrameBytes = kScreenWidth * kScreenHeight;  // 64,000

// The visible band: rows 3 to 196, the only part of a frame buffer that the smoke step
// writes and that is copied to video memory.
inline constexpr int kVisibleFirstOffset = 3 * kScreenWidth;                   // 960
inline constexpr int kVisibleEndOffset = 197 * kScreenWidth;                   // 63,040
inline constexpr int kVisibleBytes = kVisibleEndOffset - kVisibleFirstOffset;  // 62,080

inline constexpr int kObjectSlots = 9;
inline constexpr int kSlotCapacity = 300;  // list length of a slot and of the point list
inline constexpr int kMaxDotsPerPicture = 291;
inline constexpr int kPaletteEntries = 256;

enum class RenderMode : std::int16_t { none, dot, polygons };

struct SceneSettings {
    std::uint16_t morphPeriods = 32;
    std::int16_t xSkew = 1;  // tenths
    std::int16_t ySkew = 1;  // tenths
    std::int16_t pitch = 0;  // 256 units per turn
    std::int16_t yaw = 0;
    std::int16_t roll = 0;
    std::int16_t pitchIncrement = 0;
    std::int16_t yawIncrement = 0;
    std::int16_t rollIncrement = 0;
    std::int16_t screenOffsetX = 160;
    std::int16_t screenOffsetY = 100;
    std::int16_t windShift = 0;  // X + 320 * Y, in bytes
    std::int16_t objectCount = 0;
    RenderMode renderMode = RenderMode::none;
};

inline constexpr std::int32_t kDepthMinimumStart = 500000;
inline constexpr std::int32_t kDepthMaximumStart = -500000;

struct ShowState {
    std::int16_t currentObject = 0;  // slot on show, or the target of the running morph
    std::uint16_t morphStep = 0;     // 0: no morph; else the morph frame being built, from 1
    std::int16_t objectTimer = 0;    // frames the current object has been shown
    int bufferToggle = 0;            // 0: next smoke step reads A; 1: reads B
    std::uint32_t frameCount = 0;
    std::uint32_t startTicks = 0;
    std::uint32_t elapsedTicks = 0;
    std::int32_t depthMinimum = kDepthMinimumStart;
    std::int32_t depthMaximum = kDepthMaximumStart;
};

struct SceneObject {
    std::int16_t x[kSlotCapacity] = {};
    std::int16_t y[kSlotCapacity] = {};
    std::int16_t z[kSlotCapacity] = {};
    std::int16_t dotCount = 0;
    std::int16_t duration = 0;  // frames
};

struct ObjectTable {
    SceneObject slot[kObjectSlots];  // script object number n is slot n - 1
};

struct ProjectedPoint {
    std::int32_t screenX = 0;  // relative to the scene origin
    std::int32_t screenY = 0;
    std::int32_t depthDivisor = 0;
};

struct PointList {
    std::int16_t screenX[kSlotCapacity] = {};
    std::int16_t screenY[kSlotCapacity] = {};
    std::uint16_t count = 0;
};

struct Palette {
    std::int16_t red[kPaletteEntries] = {};
    std::int16_t green[kPaletteEntries] = {};
    std::int16_t blue[kPaletteEntries] = {};
};

// One 320 x 200 image of palette indices, row-major: pixel (x, y) at offset 320 * y + x.
struct FrameBuffer {
    std::uint8_t pixel[kFrameBytes];
};

// The two off-screen buffers, allocated once; A is allocated first.
struct FrameBuffers {
    FrameBuffer* a = nullptr;
    FrameBuffer* b = nullptr;
};

// What the scene script fills in.
struct Scene {
    SceneSettings settings;
    ObjectTable objects;
    Palette palette;
};
