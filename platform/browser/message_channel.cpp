// A web page has no standard input for a client to talk on: the input is at its end and
// nothing can be written.
#include "platform/platform_internal.h"

long platformReadInputBytes(char*, std::size_t, int) {
    return -1;
}

bool platformWriteOutputBytes(const std::string&) {
    return false;
}
