// The window display (SDL2): the 320 x 200 screen shown as a VGA monitor showed mode 13h,
// a 4:3 picture with sharp, even pixels and black bars around it (platform/scaler.h).
//
// Two ways to present, chosen when the window opens:
// - The window's own surface (X11's shared-memory image): the program converts and scales
//   each frame itself with the vector scaler and hands the X server the finished picture.
//   No OpenGL is loaded at all. Used whenever the graphics driver would draw in software
//   (no graphics processor, or Mesa's llvmpipe/softpipe, as under Xvfb), where scaling
//   through the rasteriser costs a whole core.
// - SDL's renderer, when a graphics processor does the drawing (or SDL_RENDER_DRIVER names
//   a renderer): the screen is uploaded at 320 x 200, enlarged by whole multiples into an
//   intermediate texture and scaled smoothly on the graphics processor.
//
// Under X11 the connection is watched (window_x11.h): a window destroyed by another client,
// the client killed by xkill, or the server gone ends the show; once the connection is
// lost, SDL is never called again for the window.
#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/window_x11.h"
#include "platform/scaler.h"

namespace {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr int kPictureWidthUnit = 320;  // a 4:3 picture: 320 x 240 at the smallest
constexpr int kPictureHeightUnit = 240;
constexpr int kDesktopMarginPixels = 96;  // room for the title bar, panels and borders
constexpr Uint64 kCursorIdleMs = 2000;    // the cursor hides after this long without moving
constexpr int kIconSize = 32;

enum class Presenter { surface, renderer };

struct WindowState {
    SDL_Window* window = nullptr;
    Presenter presenter = Presenter::surface;
    void* xDisplay = nullptr;  // the X connection, when SDL runs on X11
    // Renderer presentation.
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* screen = nullptr;        // 320 x 200, the screen's colours
    SDL_Texture* intermediate = nullptr;  // the screen enlarged by whole multiples
    int intermediateScaleX = 0;
    int intermediateScaleY = 0;
    std::uint32_t pixels[kScreenWidth * kScreenHeight] = {};
    // Surface presentation: the surface last drawn whole (bars and all); later frames
    // redraw only the picture.
    SDL_Surface* drawnSurface = nullptr;
    int drawnWidth = 0;
    int drawnHeight = 0;
    bool redrawAll = true;
    std::uint8_t drawnVideo[kScreenWidth * kScreenHeight] = {};  // the screen last drawn
    std::vector<std::uint32_t> converted;  // for surfaces that are not 32-bit xRGB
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
};

WindowState* active = nullptr;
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

bool isOutOfMemory(const char* error) {
    return error != nullptr && std::strstr(error, "Out of memory") != nullptr;
}

// A graphics processor's render node that this user may open: without one, OpenGL can
// only run in software.
bool hasRenderNode() {
    for (int node = 128; node < 192; ++node) {
        char path[32];
        std::snprintf(path, sizeof path, "/dev/dri/renderD%d", node);
        if (access(path, R_OK | W_OK) == 0) return true;
    }
    return false;
}

bool isSoftwareRasteriser(const char* name) {
    if (name == nullptr) return true;
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* software : {"llvmpipe", "softpipe", "software", "swrast", "swr"}) {
        if (lower.find(software) != std::string::npos) return true;
    }
    return false;
}

// Whether the renderer SDL gave draws on a graphics processor: SDL's software renderer
// does not, nor does OpenGL on one of Mesa's software rasterisers.
bool rendererUsesGraphicsProcessor(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    if ((info.flags & SDL_RENDERER_SOFTWARE) != 0 || (info.flags & SDL_RENDERER_ACCELERATED) == 0)
        return false;
    if (info.name != nullptr && std::strncmp(info.name, "opengl", 6) == 0) {
        using GetString = const unsigned char* (*)(unsigned int);
        const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        constexpr unsigned int kGlRenderer = 0x1F01;
        if (getString == nullptr) return false;
        return !isSoftwareRasteriser(reinterpret_cast<const char*>(getString(kGlRenderer)));
    }
    return true;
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
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return false;
    display = info.info.x11.display;
    xWindow = info.info.x11.window;
    return true;
}

bool openRenderer(WindowState& w) {
    w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_TARGETTEXTURE);
    if (w.renderer == nullptr) w.renderer = SDL_CreateRenderer(w.window, -1, 0);
    if (w.renderer == nullptr) return false;
    if (!SDL_RenderTargetSupported(w.renderer)) {
        SDL_SetError("the renderer cannot draw into textures");
        return false;
    }
    w.screen = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 kScreenWidth, kScreenHeight);
    if (w.screen == nullptr) return false;
    SDL_SetTextureScaleMode(w.screen, SDL_ScaleModeNearest);
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    SDL_RenderClear(w.renderer);
    SDL_RenderPresent(w.renderer);
    return true;
}

void closeRenderer(WindowState& w) {
    if (w.intermediate != nullptr) SDL_DestroyTexture(w.intermediate);
    if (w.screen != nullptr) SDL_DestroyTexture(w.screen);
    if (w.renderer != nullptr) SDL_DestroyRenderer(w.renderer);
    w.intermediate = nullptr;
    w.screen = nullptr;
    w.renderer = nullptr;
}

// Re-made when the picture's size calls for other whole multiples: the largest that do not
// exceed the picture, at least 1.
bool prepareIntermediate(WindowState& w, const SDL_Rect& picture) {
    int scaleX = picture.w / kScreenWidth;
    int scaleY = picture.h / kScreenHeight;
    if (scaleX < 1) scaleX = 1;
    if (scaleY < 1) scaleY = 1;
    if (w.intermediate != nullptr && scaleX == w.intermediateScaleX &&
        scaleY == w.intermediateScaleY) {
        return true;
    }
    if (w.intermediate != nullptr) SDL_DestroyTexture(w.intermediate);
    w.intermediate =
        SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                          kScreenWidth * scaleX, kScreenHeight * scaleY);
    if (w.intermediate == nullptr) return false;
    SDL_SetTextureScaleMode(w.intermediate, SDL_ScaleModeLinear);
    w.intermediateScaleX = scaleX;
    w.intermediateScaleY = scaleY;
    return true;
}

void presentWithRenderer(WindowState& w, const std::uint8_t* video) {
    convertIndicesToArgb(video, kScreenWidth * kScreenHeight, w.argb, w.pixels);
    SDL_UpdateTexture(w.screen, nullptr, w.pixels, kScreenWidth * sizeof(std::uint32_t));
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(w.renderer, &outputWidth, &outputHeight);
    const PictureRect fitted = fitPicture(outputWidth, outputHeight);
    const SDL_Rect picture{fitted.x, fitted.y, fitted.width, fitted.height};
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    if (prepareIntermediate(w, picture)) {
        SDL_SetRenderTarget(w.renderer, w.intermediate);
        SDL_RenderCopy(w.renderer, w.screen, nullptr, nullptr);
        SDL_SetRenderTarget(w.renderer, nullptr);
        SDL_RenderClear(w.renderer);
        SDL_RenderCopy(w.renderer, w.intermediate, nullptr, &picture);
    } else {
        SDL_RenderClear(w.renderer);
        SDL_RenderCopy(w.renderer, w.screen, nullptr, &picture);
    }
    SDL_RenderPresent(w.renderer);
}

// The screen is compared with the frame drawn before in bands of rows, each band's changed
// columns kept apart: the smoke rarely fills a rectangle, so the changed parts of the
// bands cover less of the picture than one rectangle around them all.
constexpr int kBandRows = 10;
constexpr int kBands = kScreenHeight / kBandRows;

// The changed area of each band (compared eight pixels at a time); a band without change
// has firstRow above lastRow.
void changedAreas(const std::uint8_t* video, const std::uint8_t* drawn,
                  ScreenArea (&areas)[kBands]) {
    constexpr int kWordsPerRow = kScreenWidth / 8;
    for (int band = 0; band < kBands; ++band) {
        ScreenArea area{kWordsPerRow, -1, 0, -1};  // columns in words until the end
        for (int y = band * kBandRows; y < (band + 1) * kBandRows; ++y) {
            const std::uint8_t* now = video + y * kScreenWidth;
            const std::uint8_t* before = drawn + y * kScreenWidth;
            const auto differs = [&](int word) {
                return std::memcmp(now + word * 8, before + word * 8, 8) != 0;
            };
            // From the left to the first difference, and from the right to the last.
            int left = 0;
            while (left < kWordsPerRow && !differs(left)) ++left;
            if (left == kWordsPerRow) continue;
            int right = kWordsPerRow - 1;
            while (!differs(right)) --right;
            if (area.lastRow < 0) area.firstRow = y;
            area.lastRow = y;
            if (left < area.firstColumn) area.firstColumn = left;
            if (right > area.lastColumn) area.lastColumn = right;
        }
        area.firstColumn *= 8;
        area.lastColumn = area.lastColumn * 8 + 7;
        areas[band] = area;
    }
}

// The picture scaled straight into the window's surface, which SDL hands to the X server.
// The whole surface (bars and all) is drawn when it is new, exposed or the colours
// changed; after that only the part of the picture whose screen pixels changed.
void presentOnSurface(WindowState& w, const std::uint8_t* video) {
    SDL_Surface* surface = SDL_GetWindowSurface(w.window);
    if (surface == nullptr) {
        if (isOutOfMemory(SDL_GetError())) outOfMemory = true;
        return;  // a window being resized may have no surface for a moment
    }
    const bool whole = w.redrawAll || surface != w.drawnSurface || surface->w != w.drawnWidth ||
                       surface->h != w.drawnHeight;
    const Uint32 format = surface->format->format;
    const bool direct = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    SDL_Rect rects[kBands];
    int rectCount = 0;
    if (direct) {
        auto* pixels = static_cast<std::uint32_t*>(surface->pixels);
        const std::ptrdiff_t pitch = surface->pitch / 4;
        if (whole) {
            scalePicture(video, w.argb, surface->w, surface->h, pixels, pitch);
        } else {
            ScreenArea areas[kBands];
            changedAreas(video, w.drawnVideo, areas);
            for (const ScreenArea& area : areas) {
                if (area.firstRow > area.lastRow) continue;
                const PictureRect written =
                    scalePictureArea(video, w.argb, surface->w, surface->h, pixels, pitch, area);
                if (written.width <= 0 || written.height <= 0) continue;
                rects[rectCount++] = SDL_Rect{written.x, written.y, written.width, written.height};
            }
        }
    } else {
        const std::size_t count = static_cast<std::size_t>(surface->w) * surface->h;
        if (w.converted.size() != count) w.converted.assign(count, 0);
        scalePicture(video, w.argb, surface->w, surface->h, w.converted.data(), surface->w);
        SDL_ConvertPixels(surface->w, surface->h, SDL_PIXELFORMAT_ARGB8888, w.converted.data(),
                          surface->w * 4, format, surface->pixels, surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    std::memcpy(w.drawnVideo, video, sizeof w.drawnVideo);
    if (!whole && direct && rectCount == 0) return;  // the same picture as before
    const int updated = whole || !direct ? SDL_UpdateWindowSurface(w.window)
                                         : SDL_UpdateWindowSurfaceRects(w.window, rects, rectCount);
    if (updated == 0 && whole) {
        w.drawnSurface = surface;
        w.drawnWidth = surface->w;
        w.drawnHeight = surface->h;
        w.redrawAll = false;
    }
}

// The window's icon: a dot of the show glowing out into its smoke, in the show's own
// colours: the top entry of the palette (the dots' colour) at the centre, falling through
// the lower entries to entry 0 at the rim.
void setIcon(WindowState& w) {
    static std::uint32_t icon[kIconSize * kIconSize];
    constexpr int kRadiusSquared = (kIconSize / 2) * (kIconSize / 2);
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            const int dx = 2 * x + 1 - kIconSize;  // in half pixels, from the centre
            const int dy = 2 * y + 1 - kIconSize;
            const int distanceSquared = (dx * dx + dy * dy) / 4;
            std::uint32_t& pixel = icon[y * kIconSize + x];
            if (distanceSquared >= kRadiusSquared) {
                pixel = 0;  // transparent around the round glow
                continue;
            }
            const int index = 255 - 255 * distanceSquared / kRadiusSquared;
            pixel = w.argb[index < 0 ? 0 : index];
        }
    }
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
    w.redrawAll = true;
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

void handleEvent(WindowState& w, const SDL_Event& event, DisplayInput& input) {
    switch (event.type) {
        case SDL_QUIT:
            input.closeRequested = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) input.closeRequested = true;
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED) w.redrawAll = true;
            break;
        case SDL_SYSWMEVENT:
            if (event.syswm.msg != nullptr && event.syswm.msg->subsystem == SDL_SYSWM_X11 &&
                event.syswm.msg->msg.x11.event.type == DestroyNotify) {
                x11WatchNoteDestroyed(event.syswm.msg->msg.x11.event.xdestroywindow.window);
            }
            break;
        case SDL_MOUSEMOTION:
            w.lastMotionMs = SDL_GetTicks64();
            break;
        case SDL_KEYDOWN:
            if (event.key.repeat != 0 || isModifier(event.key.keysym.sym)) break;
            if (isFullscreenToggle(event.key)) {
                setFullscreen(w, !w.fullscreen);
                break;
            }
            ++input.keysPressed;
            break;
        default:
            break;
    }
}

// Opens the window with the presenter that suits the machine; false when it cannot.
bool openWindow(WindowState& w, const PlatformOptions& options, const WindowHooks& hooks) {
    w.window = createWindow(options);
    if (w.window == nullptr) return fail("cannot create the window");
    unsigned long xWindow = 0;
    if (x11Handles(w.window, w.xDisplay, xWindow)) {
        x11WatchStart(w.xDisplay, xWindow, hooks.restoreTerminal);
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);  // to see the window's DestroyNotify
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool framebufferDriver =
        driver != nullptr && (SDL_strcmp(driver, "x11") == 0 || SDL_strcmp(driver, "dummy") == 0 ||
                              SDL_strcmp(driver, "offscreen") == 0);
    const char* rendererAsked = SDL_getenv("SDL_RENDER_DRIVER");
    const bool rendererChosen = rendererAsked != nullptr && rendererAsked[0] != '\0';
    bool useRenderer = rendererChosen || !framebufferDriver;
    if (!useRenderer && hasRenderNode()) {
        // A graphics processor may be there: ask SDL's renderer which one draws. OpenGL on
        // it loads the driver, so the window is made anew for the surface otherwise.
        if (openRenderer(w) && rendererUsesGraphicsProcessor(w.renderer)) {
            useRenderer = true;
        } else {
            closeRenderer(w);
            SDL_DestroyWindow(w.window);
            w.window = createWindow(options);
            if (w.window == nullptr) return fail("cannot create the window");
            if (x11Handles(w.window, w.xDisplay, xWindow)) x11WatchWindow(xWindow);
        }
    }
    if (useRenderer) {
        w.presenter = Presenter::renderer;
        if (w.renderer == nullptr && !openRenderer(w)) return fail("cannot create a renderer");
        // For OpenGL SDL makes the window anew: the old one's DestroyNotify is not ours.
        if (x11Handles(w.window, w.xDisplay, xWindow)) x11WatchWindow(xWindow);
    } else {
        w.presenter = Presenter::surface;
        SDL_Surface* surface = SDL_GetWindowSurface(w.window);
        if (surface == nullptr) return fail("cannot draw into the window");
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    }
    SDL_ShowWindow(w.window);
    w.lastMotionMs = SDL_GetTicks64();
    if (options.fullscreen) setFullscreen(w, true);
    return true;
}

}  // namespace

bool windowOpen(const PlatformOptions& options, const WindowHooks& hooks) {
    openError.clear();
    outOfMemory = false;
    // The show handles SIGINT and SIGTERM itself; SDL must not turn them into quit events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    // The window's surface goes straight to the X server; SDL would otherwise draw it
    // through a renderer, which without a graphics processor is OpenGL in software.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Ask SDL only for the kind of display the session has: without an X or Wayland
    // display only the Linux console's own graphics can show a window, and a driver
    // tried in vain prints its complaints on standard error.
    const bool driverChosen = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
    const bool hasX = SDL_getenv("DISPLAY") != nullptr;
    const bool hasWayland = SDL_getenv("WAYLAND_DISPLAY") != nullptr;
    if (!driverChosen && hasX != hasWayland)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, hasX ? "x11" : "wayland");
    if (!driverChosen && !hasX && !hasWayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "kmsdrm");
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

const char* windowOpenError() {
    return openError.empty() ? "unknown reason" : openError.c_str();
}

void windowClose() {
    if (active == nullptr) return;
    if (x11ConnectionLost()) {
        // Nothing of SDL's may run on the dead connection; the process ends soon.
        delete active;
        active = nullptr;
        return;
    }
    WindowState& w = *active;
    const auto close = [&] {
        closeRenderer(w);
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
    if (active == nullptr || x11ConnectionLost() || x11WatchLoss() != WindowLoss::none) return;
    WindowState& w = *active;
    const auto present = [&] {
        if (!w.argbValid || std::memcmp(&w.argbColours, &colours, sizeof colours) != 0) {
            w.argbColours = colours;
            buildArgbTable(colours, w.argb);
            w.argbValid = true;
            w.redrawAll = true;
            setIcon(w);
        }
        if (w.presenter == Presenter::renderer) {
            presentWithRenderer(w, video);
        } else {
            presentOnSurface(w, video);
        }
    };
    x11Guarded(present);
}

void windowPoll(DisplayInput& input) {
    if (active == nullptr) return;
    WindowState& w = *active;
    const auto drain = [&] {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) handleEvent(w, event, input);
        updateCursor(w, SDL_GetTicks64());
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
