// The window's X connection, watched. Xlib's own handlers end the process (after printing
// a dump) when another client destroys the window or the connection is lost, in the
// middle of whatever SDL or the graphics driver was doing. These handlers instead record
// what happened, and a lost connection abandons the SDL call it happened in: the window
// back end runs every call that may reach the X server through x11Guarded, and never
// calls SDL for that window again once the connection is gone.
#pragma once

enum class WindowLoss {
    none,
    destroyed,         // another client destroyed the window (xdotool windowclose)
    connectionClosed,  // the server is up but closed our connection (xkill, windowkill)
    serverGone,        // the server went away, or no longer answers
};

// Installs the handlers over SDL's (call after SDL's video start-up). display is the
// connection (an X Display*), window the X window shown; restoreTerminal is called before
// the process ends from inside a handler, which happens only when a connection is lost
// outside x11Guarded.
void x11WatchStart(void* display, unsigned long window, void (*restoreTerminal)());
// Where to learn that a signal asked the show to end (may be nullptr).
void x11WatchEndingSignal(int (*endingSignal)());
// The window shown, after SDL has re-created it.
void x11WatchWindow(unsigned long window);
// A DestroyNotify for the window, seen among its events.
void x11WatchNoteDestroyed(unsigned long window);
WindowLoss x11WatchLoss();
// True once the connection is lost: nothing may use it again.
bool x11ConnectionLost();
// Runs body(context). Returns false, the body abandoned where it stood, when the
// connection is lost inside it, or when a signal asks the show to end while the call waits
// on a server that has stopped answering (looked at every 0.4 s, given 0.5 s to answer),
// which then counts as gone.
bool x11Guarded(void (*body)(void*), void* context);
template <class Body>
bool x11Guarded(const Body& body) {
    return x11Guarded([](void* context) { (*static_cast<const Body*>(context))(); },
                      const_cast<void*>(static_cast<const void*>(&body)));
}
// Whether the server of DISPLAY answers a new connection within 5 s, before anything
// connects to it for good (Xlib would wait for ever on a stopped server). error is the
// reason when it cannot be reached.
enum class X11Answer { answers, unreachable, silent, notChecked };
X11Answer x11DisplayAnswer(int& error);
// Waits until the server has handled every request sent, so that the errors they cause
// reach these handlers (SDL puts Xlib's own back before it closes the connection). Guard
// the call.
void x11Sync(void* display);
// True when a window manager runs on the display (it then handles fullscreen requests).
// Guard the call.
bool x11HasWindowManager(void* display);
