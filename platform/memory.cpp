// Memory blocks for the frame buffers.
#include <cstdlib>

#include "platform/platform.h"

void* platformAllocateBlock(std::size_t bytes) {
    return std::malloc(bytes);
}
