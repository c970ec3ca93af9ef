// The authoring modes that read a script without running the show: --check and --explain.
#pragma once

// Prints the diagnostics of the script on standard error and returns the exit status: 0
// with nothing to say, 1 with warnings, 5 or 6 when the show would stop so.
int runSceneCheck(const char* path);

// Prints the script line by line with what each line does on standard output; returns 0,
// or 5 or 6 when the show would stop so (the stop's reason then goes to standard error).
int runSceneExplain(const char* path);
