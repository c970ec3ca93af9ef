// The production smoke step.
#include "raster/raster.h"

void smokeStep(const FrameBuffer& source, FrameBuffer& destination, std::int16_t windShift) {
    smokeStepReference(source, destination, windShift);
}
