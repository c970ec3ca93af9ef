// The keyboard.
#include "platform/platform.h"

bool platformKeyWaiting() {
    return true;
}

void platformReadKey() {}
