// Drawing into another program's X window; see window_host.h. Each frame is scaled by the
// vector scaler into an image in memory shared with the X server (MIT-SHM) when the server
// offers it, else into an ordinary image sent over the connection.
//
// Any client can give that window any size (up to 32767 x 32767). The image covers only
// the part of the window that lies on its screen, so memory and the cost of a frame never
// exceed a picture of the screen's size, however large the window is made.
#include "platform/display/window/window_host.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/display/window/window_x11.h"
#include "platform/scaler.h"

namespace {

struct HostState {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    int windowWidth = 0;  // the window's size, as last seen
    int windowHeight = 0;
    // The picture: the part of the window on its screen, in the window's coordinates.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool useShm = false;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    std::uint32_t* pixels = nullptr;  // the image's pixels without shared memory (malloc)
    bool outOfMemory = false;         // no image of the picture's size could be made
    ColourTable colours{};
    bool coloursValid = false;
    std::uint32_t argb[256] = {};
};

HostState* host = nullptr;

// A server that offers shared memory may still refuse it (a display reached through ssh,
// another machine): the attach's error is caught here, and plain images are used.
bool attachRefused = false;
int onAttachError(Display*, XErrorEvent*) {
    attachRefused = true;
    return 0;
}

void releaseImage(HostState& h) {
    if (h.image == nullptr) return;
    if (h.useShm) {
        XShmDetach(h.display, &h.shm);
        XSync(h.display, False);
        shmdt(h.shm.shmaddr);
        h.shm = XShmSegmentInfo{};
    } else {
        h.image->data = nullptr;  // freed below, not by Xlib
    }
    XDestroyImage(h.image);
    h.image = nullptr;
    std::free(h.pixels);
    h.pixels = nullptr;
}

// Never more than the largest picture of the program's own window (--scale=32), even on a
// screen larger than that.
constexpr int kLargestPictureWidth = 32 * 320;
constexpr int kLargestPictureHeight = 32 * 240;

// The part of the window that its screen can show: the window's rectangle cut to the
// screen's (both on the root window), at most the largest picture. Empty when the window
// lies off the screen.
void findPicture(HostState& h, const XWindowAttributes& attributes) {
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(h.display, h.window, attributes.root, 0, 0, &rootX, &rootY, &child);
    const auto clip = [](int start, int length, int screen, int& first, int& count) {
        const long begin = start < 0 ? 0 : start;
        const long end = std::min<long>(static_cast<long>(start) + length, screen);
        first = static_cast<int>(begin - start);
        count = end > begin ? static_cast<int>(end - begin) : 0;
    };
    clip(rootX, h.windowWidth, WidthOfScreen(attributes.screen), h.x, h.width);
    clip(rootY, h.windowHeight, HeightOfScreen(attributes.screen), h.y, h.height);
    h.width = std::min(h.width, kLargestPictureWidth);
    h.height = std::min(h.height, kLargestPictureHeight);
}

// An image of the window's size, 32 bits a pixel, in shared memory when it can be.
bool makeImage(HostState& h, Visual* visual, int depth) {
    releaseImage(h);
    if (h.width <= 0 || h.height <= 0) return true;
    if (h.useShm) {
        h.image = XShmCreateImage(h.display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                                  &h.shm, static_cast<unsigned>(h.width),
                                  static_cast<unsigned>(h.height));
        if (h.image != nullptr) {
            const std::size_t bytes = static_cast<std::size_t>(h.image->bytes_per_line) * h.height;
            h.shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
            if (h.shm.shmid >= 0) {
                h.shm.shmaddr = h.image->data = static_cast<char*>(shmat(h.shm.shmid, nullptr, 0));
                h.shm.readOnly = False;
                attachRefused = false;
                const auto watching = XSetErrorHandler(onAttachError);
                const bool attached = h.shm.shmaddr != reinterpret_cast<char*>(-1) &&
                                      XShmAttach(h.display, &h.shm) != 0 &&
                                      (XSync(h.display, False), !attachRefused);
                XSetErrorHandler(watching);
                shmctl(h.shm.shmid, IPC_RMID, nullptr);  // freed once both sides detach
                if (attached) return true;
                if (h.shm.shmaddr != reinterpret_cast<char*>(-1)) shmdt(h.shm.shmaddr);
            }
            h.image->data = nullptr;
            XDestroyImage(h.image);
            h.image = nullptr;
        }
        h.useShm = false;  // an ordinary image from now on
    }
    // malloc, not new: a picture that does not fit in memory ends the show with its own
    // line, not through the handler of the program's allocations.
    h.pixels = static_cast<std::uint32_t*>(
        std::calloc(static_cast<std::size_t>(h.width) * h.height, sizeof(std::uint32_t)));
    if (h.pixels != nullptr) {
        h.image = XCreateImage(h.display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                               reinterpret_cast<char*>(h.pixels), static_cast<unsigned>(h.width),
                               static_cast<unsigned>(h.height), 32, h.width * 4);
    }
    if (h.image == nullptr) {
        std::free(h.pixels);
        h.pixels = nullptr;
        h.outOfMemory = true;
        return false;
    }
    return true;
}

// Finds the picture anew (the window was resized or moved, or parts of it uncovered) and
// makes its image when the picture changed.
void followWindow(HostState& h) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(h.display, h.window, &attributes) == 0) return;
    const int x = h.x, y = h.y, width = h.width, height = h.height;
    h.windowWidth = attributes.width;  // the size now, past the events still queued
    h.windowHeight = attributes.height;
    findPicture(h, attributes);
    if (h.image != nullptr && x == h.x && y == h.y && width == h.width && height == h.height)
        return;
    makeImage(h, attributes.visual, attributes.depth);
}

}  // namespace

bool hostWindowOpen(const PlatformOptions& options, const WindowHooks& hooks, std::string& error) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        const char* name = std::getenv("DISPLAY");
        error =
            std::string("cannot connect to the X display '") + (name != nullptr ? name : "") + "'";
        return false;
    }
    host = new HostState;
    HostState& h = *host;
    h.display = display;
    h.window = options.foreignWindow != 0 ? options.foreignWindow : DefaultRootWindow(display);
    x11WatchStart(display, h.window, hooks.restoreTerminal);
    bool opened = false;
    const auto open = [&] {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, h.window, &attributes) == 0) {
            error = "there is no such window on this display";
            return;
        }
        if (attributes.c_class == InputOnly) {
            error = "it is an input-only window";
            return;
        }
        const Visual* visual = attributes.visual;
        if (visual->c_class != TrueColor || visual->red_mask != 0xFF0000 ||
            visual->green_mask != 0x00FF00 || visual->blue_mask != 0x0000FF ||
            (attributes.depth != 24 && attributes.depth != 32)) {
            error = "the X window does not show 24-bit colour";
            return;
        }
        h.windowWidth = attributes.width;
        h.windowHeight = attributes.height;
        findPicture(h, attributes);
        // Our own client's interest in the window: its size, its exposure and its end.
        XSelectInput(display, h.window, StructureNotifyMask | ExposureMask);
        h.gc = XCreateGC(display, h.window, 0, nullptr);
        // A program's window may be covered by its own child windows (a toolkit's widget):
        // the show is drawn over them. On the root window it stays the desktop's backdrop.
        if (!options.rootWindow) XSetSubwindowMode(display, h.gc, IncludeInferiors);
        h.useShm = XShmQueryExtension(display) != 0;
        opened = makeImage(h, attributes.visual, attributes.depth);
        if (!opened) error = "not enough memory for the window's picture";
        XSync(display, False);
        if (x11WatchLoss() != WindowLoss::none) {
            error = "the X window went away";
            opened = false;
        }
    };
    if (!x11Guarded(open)) error = "the connection to the X display was lost";
    if (!opened) hostWindowClose();
    return opened;
}

void hostWindowClose() {
    if (host == nullptr) return;
    HostState& h = *host;
    if (!x11ConnectionLost()) {
        const auto close = [&] {
            releaseImage(h);
            if (h.gc != nullptr) XFreeGC(h.display, h.gc);
            XSync(h.display, False);
            XCloseDisplay(h.display);
        };
        x11Guarded(close);
    }
    delete host;
    host = nullptr;
}

void hostWindowPresent(const std::uint8_t* video, const ColourTable& colours) {
    if (host == nullptr || x11ConnectionLost() || x11WatchLoss() != WindowLoss::none) return;
    HostState& h = *host;
    if (h.image == nullptr || h.width <= 0 || h.height <= 0) return;
    if (!h.coloursValid || std::memcmp(&h.colours, &colours, sizeof colours) != 0) {
        h.colours = colours;
        buildArgbTable(colours, h.argb);
        h.coloursValid = true;
    }
    const auto present = [&] {
        auto* pixels = reinterpret_cast<std::uint32_t*>(h.image->data);
        scalePicture(video, h.argb, h.width, h.height, pixels, h.image->bytes_per_line / 4);
        const auto width = static_cast<unsigned>(h.width);
        const auto height = static_cast<unsigned>(h.height);
        if (h.useShm) {
            XShmPutImage(h.display, h.window, h.gc, h.image, 0, 0, h.x, h.y, width, height, False);
        } else {
            XPutImage(h.display, h.window, h.gc, h.image, 0, 0, h.x, h.y, width, height);
        }
        // Waits for the server to take the frame, so that frames never pile up unseen and
        // the shared image is not written while the server still reads it.
        XSync(h.display, False);
    };
    x11Guarded(present);
}

void hostWindowPoll(DisplayInput& input) {
    if (host == nullptr) return;
    HostState& h = *host;
    const auto drain = [&] {
        bool changed = false;
        while (XPending(h.display) > 0) {
            XEvent event;
            XNextEvent(h.display, &event);
            if (event.type == ConfigureNotify && event.xconfigure.window == h.window) {
                changed = true;  // moved or resized: the part on the screen may differ
            } else if (event.type == Expose && event.xexpose.window == h.window) {
                changed = true;  // uncovered, perhaps by its parent moving
            } else if (event.type == DestroyNotify) {
                x11WatchNoteDestroyed(event.xdestroywindow.window);
            }
        }
        if (changed && x11WatchLoss() == WindowLoss::none) followWindow(h);
    };
    if (!x11ConnectionLost() && x11WatchLoss() == WindowLoss::none) x11Guarded(drain);
    if (x11WatchLoss() != WindowLoss::none || h.outOfMemory) input.closeRequested = true;
}

bool hostWindowOutOfMemory() {
    return host != nullptr && host->outOfMemory;
}

int hostWindowEventDescriptor() {
    if (host == nullptr || x11ConnectionLost()) return -1;
    return ConnectionNumber(host->display);
}
