// The script's setting commands: one line each, which changes the scene settings (or an
// object's duration) and prints its summary line.
#pragma once

#include "common/records.h"
#include "platform/platform.h"

// Handles a line whose column 0 is one of i, s, h, w, m, o (with column 1 s or l), t or
// z. A line whose letters match no command changes nothing and prints nothing, except an
// h line, which always prints the screen offsets.
void applySettingCommand(const char (&line)[kLineBufferSize], Scene& scene);
