// Hooks that only the fuzzing build has (compiled with SMOKEDOTS_FUZZ_HOOKS): they let a
// harness run many scripts in one process. The program itself never uses them, and without
// the definition this header declares nothing.
#pragma once

#ifdef SMOKEDOTS_FUZZ_HOOKS

// Called by platformExit, after the terminal and the display are put back, in place of
// ending the process. A trap that returns lets the process end as usual.
using PlatformExitTrap = void (*)(int status);
void platformSetExitTrap(PlatformExitTrap trap);

// A harness that reads thousands of scripts in one process closes them after each with
// platformCloseAllTextFiles (platform.h).

#endif
