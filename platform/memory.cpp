// Memory blocks for the frame buffers.
#include <cstdlib>

#include "platform/platform.h"

namespace {

// Blocks start on a cache line, so that the smoke step's stores into the visible band
// (offset 960, itself a multiple of 64) never split a line.
constexpr std::size_t kBlockAlignment = 64;

}  // namespace

// The block is released with std::free, like one from malloc.
void* platformAllocateBlock(std::size_t bytes) {
#ifdef _WIN32
    // Windows' C runtime has no aligned allocation that std::free releases: its malloc
    // gives 16-byte alignment, which the vector code (unaligned loads) works with too.
    return std::malloc(bytes == 0 ? 1 : bytes);
#else
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = (bytes + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
    return std::aligned_alloc(kBlockAlignment, rounded == 0 ? kBlockAlignment : rounded);
#endif
}
