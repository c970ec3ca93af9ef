// window_x11.h where SDL's window is not an X window (Windows): there is no connection to
// watch, nothing can be lost, and a guarded call is a plain call.
#include "platform/display/window/window_x11.h"

void x11WatchStart(void*, unsigned long, void (*)()) {}
void x11WatchEndingSignal(int (*)()) {}
void x11WatchWindow(unsigned long) {}
void x11WatchNoteDestroyed(unsigned long) {}
WindowLoss x11WatchLoss() {
    return WindowLoss::none;
}
bool x11ConnectionLost() {
    return false;
}
bool x11Guarded(void (*body)(void*), void* context) {
    body(context);
    return true;
}
X11Answer x11DisplayAnswer(int& error) {
    error = 0;
    return X11Answer::notChecked;
}
void x11Sync(void*) {}
bool x11HasWindowManager(void*) {
    return true;
}
