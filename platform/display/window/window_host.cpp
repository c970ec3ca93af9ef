// Drawing into another program's X window; see window_host.h. Each frame is scaled by the
// vector scaler into an image in memory shared with the X server (MIT-SHM) when the server
// offers it, else into an ordinary image sent over the connection.
#include "platform/display/window/window_host.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display/window/window_x11.h"
#include "platform/scaler/scaler.h"

namespace {

struct HostState {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    int width = 0;
    int height = 0;
    bool useShm = false;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    std::vector<std::uint32_t> pixels;  // the image's pixels without shared memory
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
        h.image->data = nullptr;  // the vector owns the pixels
    }
    XDestroyImage(h.image);
    h.image = nullptr;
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
    h.pixels.assign(static_cast<std::size_t>(h.width) * h.height, 0);
    h.image = XCreateImage(h.display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                           reinterpret_cast<char*>(h.pixels.data()), static_cast<unsigned>(h.width),
                           static_cast<unsigned>(h.height), 32, h.width * 4);
    return h.image != nullptr;
}

Visual* windowVisual(HostState& h, int& depth) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(h.display, h.window, &attributes) == 0) return nullptr;
    depth = attributes.depth;
    return attributes.visual;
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
        const Visual* visual = attributes.visual;
        if (visual->c_class != TrueColor || visual->red_mask != 0xFF0000 ||
            visual->green_mask != 0x00FF00 || visual->blue_mask != 0x0000FF ||
            (attributes.depth != 24 && attributes.depth != 32)) {
            error = "the X window does not show 24-bit colour";
            return;
        }
        h.width = attributes.width;
        h.height = attributes.height;
        // Our own client's interest in the window: its size, its exposure and its end.
        XSelectInput(display, h.window, StructureNotifyMask | ExposureMask);
        h.gc = XCreateGC(display, h.window, 0, nullptr);
        // A program's window may be covered by its own child windows (a toolkit's widget):
        // the show is drawn over them. On the root window it stays the desktop's backdrop.
        if (!options.rootWindow) XSetSubwindowMode(display, h.gc, IncludeInferiors);
        h.useShm = XShmQueryExtension(display) != 0;
        opened = makeImage(h, attributes.visual, attributes.depth);
        if (!opened) error = "no image of the window's size can be made";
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
            XShmPutImage(h.display, h.window, h.gc, h.image, 0, 0, 0, 0, width, height, False);
        } else {
            XPutImage(h.display, h.window, h.gc, h.image, 0, 0, 0, 0, width, height);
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
        bool resized = false;
        while (XPending(h.display) > 0) {
            XEvent event;
            XNextEvent(h.display, &event);
            if (event.type == ConfigureNotify && event.xconfigure.window == h.window &&
                (event.xconfigure.width != h.width || event.xconfigure.height != h.height)) {
                h.width = event.xconfigure.width;
                h.height = event.xconfigure.height;
                resized = true;
            } else if (event.type == DestroyNotify) {
                x11WatchNoteDestroyed(event.xdestroywindow.window);
            }
        }
        if (resized && x11WatchLoss() == WindowLoss::none) {
            int depth = 0;
            Visual* visual = windowVisual(h, depth);
            if (visual != nullptr) makeImage(h, visual, depth);
        }
    };
    if (!x11ConnectionLost() && x11WatchLoss() == WindowLoss::none) x11Guarded(drain);
    if (x11WatchLoss() != WindowLoss::none) input.closeRequested = true;
}

int hostWindowEventDescriptor() {
    if (host == nullptr || x11ConnectionLost()) return -1;
    return ConnectionNumber(host->display);
}
