// The frame buffers, the toggle and the copy to video memory.
#include <cstring>

#include "platform/platform.h"
#include "raster/raster.h"

namespace {

// Two buffers take turns as source and destination of the smoke step, and bufferToggle tells which
// is newest. allocateFrameBuffers has to run first; newestBuffer then picks the one that
// presentFrame copies to video memory.
FrameBuffer* allocateFrameBuffer() {
    void* block = platformAllocateBlock(sizeof(FrameBuffer));
    if (block == nullptr) {
        textMode();
        platformPrint("Not enough memory.");
        platformExit(5);
    }
    return static_cast<FrameBuffer*>(block);
}

}  // namespace

void allocateFrameBuffers(FrameBuffers& buffers) {
    buffers.a = allocateFrameBuffer();
    buffers.b = allocateFrameBuffer();
    std::memset(buffers.b->pixel, 0, kFrameBytes);
    std::memset(buffers.a->pixel, 0, kFrameBytes);
    std::memset(platformVideoMemory(), 0, kFrameBytes);
}

void smokeAndFlip(FrameBuffers& buffers, ShowState& state, std::int16_t windShift) {
    if (state.bufferToggle == 0) {
        smokeStep(*buffers.a, *buffers.b, windShift);
    } else {
        smokeStep(*buffers.b, *buffers.a, windShift);
    }
    // Flipped only after the step: from 0, a was smoked into b, and the 1 set here makes
    // newestBuffer return b.
    state.bufferToggle ^= 1;
}

FrameBuffer& newestBuffer(const FrameBuffers& buffers, const ShowState& state) {
    return state.bufferToggle == 1 ? *buffers.b : *buffers.a;
}

void presentFrame(const FrameBuffer& newest) {
    // Both sides use the same offset, so the band keeps its place.
    std::memcpy(platformVideoMemory() + kVisibleFirstOffset, newest.pixel + kVisibleFirstOffset,
                kVisibleBytes);
    platformPresentVideo();
}
