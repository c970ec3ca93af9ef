// smokedots --picture=N DRAWING: the od block for a drawing, printed on standard output.
#pragma once

#include "driver/options.h"

// Prints the block and returns 0, or says on standard error why it cannot and returns 2.
int runPictureCommand(const CommandLine& line);
