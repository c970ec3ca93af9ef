// The scene script: the reader that dispatches its lines, the setting commands, the object
// pictures and the palette ramps. Every command prints its summary line on the console.
#pragma once

#include "common/records.h"
#include "platform/platform.h"

// Reads the whole script at path into scene, printing the summary lines and, last,
// "Press any key to begin." and an empty line. Ends the process with status 6 when the
// script cannot be opened and with status 5 when a picture breaks its limits.
void readScript(const char* path, Scene& scene);

// Reads the 25 rows of the picture of the object whose number is objectNumber (a
// character, '1' to '9') from file into its slot, when the render mode is DOT.
void readObjectPicture(PlatformTextFile* file, char objectNumber, Scene& scene);

// Fills the palette entries of one p line with a linear ramp.
void applyPaletteRamp(const char (&line)[kLineBufferSize], Palette& palette);
