// Raster output: the two frame buffers and the toggle that names the newest, the switches
// between text and graphics mode, the one-time palette upload, the copy of the visible
// band to video memory, the smoke filter that blurs one buffer into the other, and the
// stamping of dots.
#pragma once

#include <cstdint>

#include "common/records.h"

// Video modes and the palette.
void graphicsOn(const Palette& palette);
void uploadPalette(const Palette& palette);
void textMode();

// Allocates A, then B, and clears both and video memory; ends the process with
// "Not enough memory." and status 5 when memory is short.
void allocateFrameBuffers(FrameBuffers& buffers);
// Smoke step from the buffer the toggle selects into the other one, then the flip.
void smokeAndFlip(FrameBuffers& buffers, ShowState& state, std::int16_t windShift);
// The buffer written by the last smoke step.
FrameBuffer& newestBuffer(const FrameBuffers& buffers, const ShowState& state);
// Copies the visible band of the newest buffer into video memory and presents it.
void presentFrame(const FrameBuffer& newest);

// The smoke filter: each pixel of the visible band of destination becomes the average of
// the eight source pixels around its offset plus the wind shift, faded by 2 down to 2.
// smokeStep is the production step, chosen for the processor at hand; smokeStepReference
// is the plain loop that it must match bit for bit.
void smokeStep(const FrameBuffer& source, FrameBuffer& destination, std::int16_t windShift);
void smokeStepReference(const FrameBuffer& source, FrameBuffer& destination,
                        std::int16_t windShift);

// A wind shift within this range keeps all eight reads inside the source buffer; one
// outside it samples as if the buffer wrapped around at its ends.
inline constexpr int kWindShiftSafeLimit = 639;

// Stamps every counted point of points into buffer as a 3 x 3 block of colour 255.
void plotDots(const PointList& points, FrameBuffer& buffer);
