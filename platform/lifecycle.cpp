// Start and end of the process.
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

void platformStart(const PlatformOptions&) {}

void platformExit(int status) {
    std::fflush(stdout);
    std::_Exit(status);
}

int platformNormalExitStatus() {
    return 0;
}
