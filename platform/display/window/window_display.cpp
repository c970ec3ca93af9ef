// The window display (SDL2): the 320 x 200 screen shown as a VGA monitor showed mode 13h,
// a 4:3 picture with sharp, even pixels and black bars around it (platform/scaler/scaler.h).
//
// The picture is drawn one of two ways (window_picture.h), chosen when the window opens:
// by the program's own vector scaler into the window's surface, without OpenGL, whenever
// the graphics driver would draw in software (no graphics processor, or Mesa's
// llvmpipe/softpipe, as under Xvfb), where scaling through the rasteriser costs a whole
// core; by SDL's renderer when a graphics processor draws (or SDL_RENDER_DRIVER names a
// renderer). This file owns the window: opening it, its keys, fullscreen, the cursor and
// the icon.
//
// Before and after the show the window shows the text screen (video mode 0x03), drawn by
// the platform as 720 x 400 colours and kept here to be drawn again when the window is
// uncovered or resized; the first frame of graphics replaces it.
//
// Given another program's window (options.foreignWindow, options.rootWindow), the show
// draws into it instead through window_host.h, and opens no window of its own.
//
// Under X11 the connection is watched (window_x11.h): a window destroyed by another client,
// the client killed by xkill, or the server gone ends the show; once the connection is
// lost, SDL is never called again for the window. On Windows the same code runs without
// the X parts (window_x11_absent.cpp stands in for the watch).
//
// A screensaver's show (options.endsOnMouse) ends on any key, a modifier alone too, on a
// click, or on a mouse move of more than a few pixels from where the window first saw the
// pointer.
#include <SDL.h>
#include <SDL_syswm.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/display/display.h"
#include "platform/display/window/screensaver_input.h"
#include "platform/display/window/window_host.h"
#include "platform/display/window/window_icon.h"
#include "platform/display/window/window_picture.h"
#include "platform/display/window/window_x11.h"

namespace {

constexpr int kPictureWidthUnit = 320;  // a 4:3 picture: 320 x 240 at the smallest
constexpr int kPictureHeightUnit = 240;
constexpr int kDesktopMarginPixels = 96;  // room for the title bar, panels and borders
constexpr Uint64 kCursorIdleMs = 2000;    // the cursor hides after this long without moving
constexpr int kIconSize = 32;

struct WindowState {
    SDL_Window* window = nullptr;
    void* xDisplay = nullptr;  // the X connection, when SDL runs on X11
    WindowPicture picture;
    // Colours.
    ColourTable argbColours{};  // the colour table argb and the icon were built from
    bool argbValid = false;
    std::uint32_t argb[256] = {};
    // Fullscreen and the cursor.
    bool fullscreen = false;
    bool fullscreenByHand = false;  // no window manager: the window itself covers the screen
    SDL_Rect windowed{};            // where the window was before fullscreen by hand
    bool cursorShown = true;
    Uint64 lastMotionMs = 0;
    // A screensaver's show: where the pointer stood when the window first saw it (a window
    // opening may itself move the pointer, so the place before it counts for nothing).
    bool endsOnMouse = false;
    bool pointerSeen = false;
    int pointerStartX = 0;
    int pointerStartY = 0;
    // The text screen while it is shown, and whether the window needs it drawn again.
    bool showingText = false;
    bool textRedraw = false;
    std::uint32_t text[kWindowTextWidth * kWindowTextHeight] = {};
};

WindowState* active = nullptr;
bool hosted = false;  // drawing into another program's window (window_host.h)
std::string openError;
bool outOfMemory = false;  // the window's picture could not be made: the show ends

// The largest multiple of 320 x 240 that fits the desktop's usable area, less a margin.
int initialScale() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        SDL_DisplayMode mode{};
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 2;
        usable.w = mode.w;
        usable.h = mode.h;
    }
    const int byWidth = (usable.w - kDesktopMarginPixels) / kPictureWidthUnit;
    const int byHeight = (usable.h - kDesktopMarginPixels) / kPictureHeightUnit;
    const int scale = byWidth < byHeight ? byWidth : byHeight;
    return scale < 1 ? 1 : scale;
}

// A graphics processor's render node that this user may open: without one, OpenGL can
// only run in software.
bool hasRenderNode() {
#ifdef _WIN32
    return false;  // Windows' renderers are asked for by name (SDL_RENDER_DRIVER)
#else
    for (int node = 128; node < 192; ++node) {
        char path[32];
        std::snprintf(path, sizeof path, "/dev/dri/renderD%d", node);
        if (access(path, R_OK | W_OK) == 0) return true;
    }
    return false;
#endif
}

bool fail(const char* what) {
    openError = std::string(what) + ": " + SDL_GetError();
    windowClose();
    return false;
}

SDL_Window* createWindow(const PlatformOptions& options) {
    const int scale = options.windowScale > 0 ? options.windowScale : initialScale();
    SDL_Window* window =
        SDL_CreateWindow(options.windowTitle.c_str(), SDL_WINDOWPOS_CENTERED,
                         SDL_WINDOWPOS_CENTERED, kPictureWidthUnit * scale,
                         kPictureHeightUnit * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (window != nullptr) SDL_SetWindowMinimumSize(window, kPictureWidthUnit, kPictureHeightUnit);
    return window;
}

// The X connection and window of an SDL window on X11.
bool x11Handles(SDL_Window* window, void*& display, unsigned long& xWindow) {
#ifdef _WIN32
    (void)window, (void)display, (void)xWindow;
    return false;
#else
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return false;
    display = info.info.x11.display;
    xWindow = info.info.x11.window;
    return true;
#endif
}

// The window's icon, in the running scene's colours (window_icon.h).
void setIcon(WindowState& w) {
    static std::uint32_t icon[kIconSize * kIconSize];
    drawIcon(w.argb, kIconSize, icon);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        icon, kIconSize, kIconSize, 32, kIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(w.window, surface);
    SDL_FreeSurface(surface);
}

void updateCursor(WindowState& w, Uint64 nowMs) {
    const bool show = !w.fullscreen && nowMs - w.lastMotionMs < kCursorIdleMs;
    if (show != w.cursorShown) {
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
        w.cursorShown = show;
    }
}

// Fullscreen over the whole screen, the picture letterboxed in it. A window manager does
// that on request; without one nobody would, and SDL would draw as if it had been done, so
// the window itself is moved and resized to cover the screen, and put back afterwards.
void setFullscreen(WindowState& w, bool on) {
    if (on == w.fullscreen) return;
    if (on) {
        const bool byHand = w.xDisplay != nullptr && !x11HasWindowManager(w.xDisplay);
        if (byHand) {
            SDL_Rect screen{};
            const int display = SDL_GetWindowDisplayIndex(w.window);
            if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &screen) != 0) return;
            SDL_GetWindowPosition(w.window, &w.windowed.x, &w.windowed.y);
            SDL_GetWindowSize(w.window, &w.windowed.w, &w.windowed.h);
            SDL_SetWindowBordered(w.window, SDL_FALSE);
            SDL_SetWindowPosition(w.window, screen.x, screen.y);
            SDL_SetWindowSize(w.window, screen.w, screen.h);
            SDL_RaiseWindow(w.window);
            w.fullscreenByHand = true;
        } else if (SDL_SetWindowFullscreen(w.window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            return;
        }
    } else if (w.fullscreenByHand) {
        SDL_SetWindowSize(w.window, w.windowed.w, w.windowed.h);
        SDL_SetWindowPosition(w.window, w.windowed.x, w.windowed.y);
        SDL_SetWindowBordered(w.window, SDL_TRUE);
        w.fullscreenByHand = false;
    } else {
        SDL_SetWindowFullscreen(w.window, 0);
    }
    w.fullscreen = on;
    w.picture.redrawAll = true;
    w.textRedraw = true;
    updateCursor(w, SDL_GetTicks64());
}

bool isModifier(SDL_Keycode key) {
    switch (key) {
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_LGUI:
        case SDLK_RGUI:
        case SDLK_MODE:
        case SDLK_CAPSLOCK:
        case SDLK_NUMLOCKCLEAR:
        case SDLK_SCROLLLOCK:
            return true;
        default:
            return false;
    }
}

bool isFullscreenToggle(const SDL_KeyboardEvent& key) {
    const SDL_Keycode code = key.keysym.sym;
    if (code == SDLK_F11) return true;
    return (code == SDLK_RETURN || code == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT) != 0;
}

PlatformKey authoringKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_SPACE:
            return PlatformKey::space;
        case SDLK_RIGHT:
            return PlatformKey::rightArrow;
        case SDLK_LEFT:
            return PlatformKey::leftArrow;
        case SDLK_COMMA:
            return PlatformKey::comma;
        case SDLK_PERIOD:
            return PlatformKey::period;
        case SDLK_r:
            return PlatformKey::letterR;
        case SDLK_s:
            return PlatformKey::letterS;
        case SDLK_q:
            return PlatformKey::letterQ;
        case SDLK_ESCAPE:
            return PlatformKey::escape;
        default:
            return PlatformKey::other;
    }
}

#ifndef _WIN32
// Whether Wayland's library can name the display's socket: an absolute WAYLAND_DISPLAY,
// or a name inside an absolute XDG_RUNTIME_DIR.
bool waylandReachable() {
    const char* display = SDL_getenv("WAYLAND_DISPLAY");
    if (display != nullptr && display[0] == '/') return true;
    const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
    return runtime != nullptr && runtime[0] == '/';
}
#endif

void handleEvent(WindowState& w, const SDL_Event& event, DisplayInput& input) {
    switch (event.type) {
        case SDL_QUIT:
            input.closeRequested = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) input.closeRequested = true;
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                w.picture.redrawAll = true;
                w.textRedraw = true;
            }
            break;
#ifndef _WIN32
        case SDL_SYSWMEVENT:
            if (event.syswm.msg != nullptr && event.syswm.msg->subsystem == SDL_SYSWM_X11 &&
                event.syswm.msg->msg.x11.event.type == DestroyNotify) {
                x11WatchNoteDestroyed(event.syswm.msg->msg.x11.event.xdestroywindow.window);
            }
            break;
#endif
        case SDL_MOUSEMOTION:
            w.lastMotionMs = SDL_GetTicks64();
            if (w.endsOnMouse) {
                int x = 0;
                int y = 0;
                SDL_GetGlobalMouseState(&x, &y);
                if (!w.pointerSeen) {
                    w.pointerSeen = true;
                    w.pointerStartX = x;
                    w.pointerStartY = y;
                } else if (screensaverPointerMoved(w.pointerStartX, w.pointerStartY, x, y)) {
                    ++input.keysPressed;
                }
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (w.endsOnMouse) ++input.keysPressed;
            break;
        case SDL_KEYDOWN:
            if (event.key.repeat != 0) break;
            // A screensaver ends on any key, Shift alone or F11 too, as screensavers do.
            if (w.endsOnMouse) {
                ++input.keysPressed;
                break;
            }
            if (isModifier(event.key.keysym.sym)) break;
            if (isFullscreenToggle(event.key)) {
                setFullscreen(w, !w.fullscreen);
                break;
            }
            ++input.keysPressed;
            if (input.keysQueued < DisplayInput::kKeyQueueCapacity) {
                input.keys[input.keysQueued++] = authoringKey(event.key.keysym.sym);
            }
            break;
        default:
            break;
    }
}

// Opens the window with the presenter that suits the machine; false when it cannot.
bool openWindow(WindowState& w, const PlatformOptions& options, const WindowHooks& hooks) {
    w.window = createWindow(options);
    w.picture.window = w.window;
    if (w.window == nullptr) return fail("cannot create the window");
    unsigned long xWindow = 0;
    if (x11Handles(w.window, w.xDisplay, xWindow)) {
        x11WatchStart(w.xDisplay, xWindow, hooks.restoreTerminal);
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);  // to see the window's DestroyNotify
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool framebufferDriver =
        driver != nullptr &&
        (SDL_strcmp(driver, "x11") == 0 || SDL_strcmp(driver, "windows") == 0 ||
         SDL_strcmp(driver, "dummy") == 0 || SDL_strcmp(driver, "offscreen") == 0);
    const char* rendererAsked = SDL_getenv("SDL_RENDER_DRIVER");
    const bool rendererChosen = rendererAsked != nullptr && rendererAsked[0] != '\0';
    bool useRenderer = rendererChosen || !framebufferDriver;
    if (!useRenderer && hasRenderNode()) {
        // A graphics processor may be there: ask SDL's renderer which one draws. OpenGL on
        // it loads the driver, so the window is made anew for the surface otherwise.
        if (pictureOpenRenderer(w.picture) && rendererUsesGraphicsProcessor(w.picture.renderer)) {
            useRenderer = true;
        } else {
            pictureCloseRenderer(w.picture);
            SDL_DestroyWindow(w.window);
            w.window = createWindow(options);
            w.picture.window = w.window;
            if (w.window == nullptr) return fail("cannot create the window");
            if (x11Handles(w.window, w.xDisplay, xWindow)) x11WatchWindow(xWindow);
        }
    }
    if (useRenderer) {
        w.picture.useRenderer = true;
        if (w.picture.renderer == nullptr && !pictureOpenRenderer(w.picture)) {
            return fail("cannot create a renderer");
        }
        // For OpenGL SDL makes the window anew: the old one's DestroyNotify is not ours.
        if (x11Handles(w.window, w.xDisplay, xWindow)) x11WatchWindow(xWindow);
    } else {
        w.picture.useRenderer = false;
        SDL_Surface* surface = SDL_GetWindowSurface(w.window);
        if (surface == nullptr) return fail("cannot draw into the window");
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    }
    SDL_ShowWindow(w.window);
    w.lastMotionMs = SDL_GetTicks64();
    w.endsOnMouse = options.endsOnMouse;
    if (options.fullscreen) setFullscreen(w, true);
    return true;
}

// A stopped X server would hold the connection for ever, and a dead one gives only
// "x11 not available": the server of DISPLAY must answer first, or the reason is said.
bool displayAnswers(std::string& error) {
    int number = 0;
    const X11Answer answer = x11DisplayAnswer(number);
    const std::string display = std::string("the X display '") + SDL_getenv("DISPLAY") + "'";
    if (answer == X11Answer::silent) {
        error = display + " does not answer";
        return false;
    }
    if (answer == X11Answer::unreachable) {
        error = display + " cannot be reached: " + std::strerror(number);
        return false;
    }
    return true;
}

// The window itself, once SDL's video has started.
bool openSdlWindow(const PlatformOptions& options, const WindowHooks& hooks) {
#ifdef _WIN32
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        openError = SDL_GetError();
        return false;
    }
#endif
    active = new WindowState;
    bool opened = false;
    const auto open = [&] { opened = openWindow(*active, options, hooks); };
    if (!x11Guarded(open)) {
        openError = "the connection to the display was lost";
        windowClose();
        return false;
    }
    return opened;
}

}  // namespace

bool windowOpen(const PlatformOptions& options, const WindowHooks& hooks) {
    openError.clear();
    outOfMemory = false;
    x11WatchEndingSignal(hooks.endingSignal);
    if (options.foreignWindow != 0 || options.rootWindow) {
        const char* display = SDL_getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0') {
            openError = "there is no X display (DISPLAY is not set)";
            return false;
        }
        if (!displayAnswers(openError)) return false;
        hosted = hostWindowOpen(options, hooks, openError);
        return hosted;
    }
    // The show handles SIGINT and SIGTERM itself; SDL must not turn them into quit events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    // The window's surface goes straight to the X server; SDL would otherwise draw it
    // through a renderer, which without a graphics processor is OpenGL in software.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
#ifdef _WIN32
    // The program's main is its own; and the window counts real pixels on a screen scaled
    // by Windows, so that its pixels stay sharp instead of being enlarged by the system.
    SDL_SetMainReady();
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    return openSdlWindow(options, hooks);
#else
    // Ask SDL only for the kind of display the session has: without an X or Wayland
    // display only the Linux console's own graphics can show a window, and a driver
    // tried in vain prints its complaints on standard error.
    const char* chosenDriver = SDL_getenv("SDL_VIDEODRIVER");  // set but empty: SDL's own choice
    const bool driverChosen = chosenDriver != nullptr && chosenDriver[0] != '\0';
    const bool hasX = SDL_getenv("DISPLAY") != nullptr;
    const bool hasWayland = SDL_getenv("WAYLAND_DISPLAY") != nullptr;
    // Without a runtime directory Wayland's library cannot find its display and complains
    // on standard error; the reason goes into the fallback's one line instead.
    if (!driverChosen && hasWayland && !hasX && !waylandReachable()) {
        openError = "WAYLAND_DISPLAY is set but XDG_RUNTIME_DIR is not a directory path";
        return false;
    }
    // With both displays named but Wayland's unreachable, X alone is asked: tried first,
    // Wayland's library would print its own complaint.
    const bool xAlone = hasX && (!hasWayland || !waylandReachable());
    if (hasX && (driverChosen ? SDL_strcmp(chosenDriver, "x11") == 0 : xAlone) &&
        !displayAnswers(openError)) {
        return false;
    }
    // An empty SDL_VIDEODRIVER in the environment would outrank a hint of normal priority.
    if (!driverChosen && (xAlone || (hasWayland && !hasX)))
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, xAlone ? "x11" : "wayland",
                                SDL_HINT_OVERRIDE);
    if (!driverChosen && !hasX && !hasWayland)
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "kmsdrm", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        openError = !driverChosen && !hasX && !hasWayland
                        ? "there is no graphical display: DISPLAY and WAYLAND_DISPLAY are not set"
                        : SDL_GetError();
        return false;
    }
    // SDL falls back to drivers that show nothing; only a driver asked for by name (as
    // the tests do) may be one of those.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driverChosen && driver != nullptr &&
        (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        openError = "no graphical display was found";
        return false;
    }
    return openSdlWindow(options, hooks);
#endif
}

const char* windowOpenError() {
    return openError.empty() ? "unknown reason" : openError.c_str();
}

void windowClose() {
    if (hosted) {
        hostWindowClose();
        hosted = false;
        return;
    }
    if (active == nullptr) return;
    if (x11ConnectionLost()) {
        // Nothing of SDL's may run on the dead connection; the process ends soon.
        delete active;
        active = nullptr;
        return;
    }
    WindowState& w = *active;
    const auto close = [&] {
        pictureCloseRenderer(w.picture);
        if (w.window != nullptr) SDL_DestroyWindow(w.window);
        // A window destroyed from outside makes SDL's last requests fail; their errors
        // must come in while these handlers, not Xlib's, are installed.
        if (w.xDisplay != nullptr) x11Sync(w.xDisplay);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    };
    x11Guarded(close);
    delete active;
    active = nullptr;
}

void windowPresent(const std::uint8_t* video, const ColourTable& colours) {
    if (hosted) {
        hostWindowPresent(video, colours);
        return;
    }
    if (active == nullptr || x11ConnectionLost() || x11WatchLoss() != WindowLoss::none) return;
    WindowState& w = *active;
    if (w.showingText) {
        w.showingText = false;
        w.picture.redrawAll = true;
    }
    const auto present = [&] {
        if (!w.argbValid || std::memcmp(&w.argbColours, &colours, sizeof colours) != 0) {
            w.argbColours = colours;
            buildArgbTable(colours, w.argb);
            w.argbValid = true;
            w.picture.redrawAll = true;
            setIcon(w);
        }
        picturePresent(w.picture, video, w.argb);
        if (w.picture.outOfMemory) outOfMemory = true;
    };
    x11Guarded(present);
}

namespace {

void drawText(WindowState& w) {
    w.textRedraw = false;
    picturePresentText(w.picture, w.text, kWindowTextWidth, kWindowTextHeight);
    if (w.picture.outOfMemory) outOfMemory = true;
}

}  // namespace

void windowShowText(const std::uint32_t* pixels) {
    if (hosted || active == nullptr || x11ConnectionLost() || x11WatchLoss() != WindowLoss::none)
        return;
    WindowState& w = *active;
    std::memcpy(w.text, pixels, sizeof w.text);
    w.showingText = true;
    const auto draw = [&] { drawText(w); };
    x11Guarded(draw);
}

int windowEventDescriptor() {
    if (hosted) return hostWindowEventDescriptor();
#ifdef _WIN32
    return -1;  // Windows' messages are not a descriptor: the wait polls
#else
    if (active == nullptr || active->xDisplay == nullptr || x11ConnectionLost()) return -1;
    return ConnectionNumber(static_cast<Display*>(active->xDisplay));
#endif
}

void windowPoll(DisplayInput& input) {
    if (hosted) {
        hostWindowPoll(input);
        if (hostWindowOutOfMemory()) outOfMemory = true;  // kept for windowFailure
        return;
    }
    if (active == nullptr) return;
    WindowState& w = *active;
    const auto drain = [&] {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) handleEvent(w, event, input);
        updateCursor(w, SDL_GetTicks64());
        if (w.showingText && w.textRedraw) drawText(w);
    };
    if (!x11ConnectionLost() && x11WatchLoss() == WindowLoss::none) x11Guarded(drain);
    if (x11WatchLoss() != WindowLoss::none || outOfMemory) input.closeRequested = true;
}

const char* windowFailure() {
    static std::string text;
    if (x11WatchLoss() == WindowLoss::serverGone) {
        const char* display = SDL_getenv("DISPLAY");
        text = std::string("the connection to the X display '") +
               (display != nullptr ? display : "") + "' was lost";
    } else if (outOfMemory) {
        text = "not enough memory for the window's picture";
    } else {
        return nullptr;
    }
    return text.c_str();
}

void windowSetTitle(const char* title) {
    if (hosted || active == nullptr || x11ConnectionLost()) return;
    const auto retitle = [&] { SDL_SetWindowTitle(active->window, title); };
    x11Guarded(retitle);
}
