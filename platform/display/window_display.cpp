// The window display (SDL2): the 320 x 200 screen shown as a VGA monitor showed mode 13h,
// stretched to a 4:3 picture so that each pixel is 1.2 times as tall as it is wide. Pixels
// stay sharp and even at any window size: the screen is first enlarged by nearest neighbour
// to a whole multiple into an intermediate texture, and only that is scaled smoothly to the
// picture's size. The picture keeps 4:3 inside the window, with black bars around it.
#include <SDL.h>

#include <cstring>
#include <string>

#include "platform/display/display.h"

namespace {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr int kPictureWidthUnit = 320;  // a 4:3 picture: 320 x 240 at the smallest
constexpr int kPictureHeightUnit = 240;
constexpr int kDesktopMarginPixels = 96;  // room for the title bar, panels and borders

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* screen = nullptr;        // 320 x 200, the screen's colours
    SDL_Texture* intermediate = nullptr;  // the screen enlarged by whole multiples
    int intermediateScaleX = 0;
    int intermediateScaleY = 0;
    ColourTable argbColours{};  // the colour table argb was built from
    bool argbValid = false;
    std::uint32_t argb[256] = {};
    std::uint32_t pixels[kScreenWidth * kScreenHeight] = {};
};

Window* active = nullptr;
std::string openError;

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

// The largest 4:3 rectangle centred in an output of width x height.
SDL_Rect pictureRect(int width, int height) {
    SDL_Rect rect{0, 0, width, height};
    if (width * 3 > height * 4) {
        rect.w = height * 4 / 3;
    } else {
        rect.h = width * 3 / 4;
    }
    rect.x = (width - rect.w) / 2;
    rect.y = (height - rect.h) / 2;
    return rect;
}

bool fail(const char* what) {
    openError = std::string(what) + ": " + SDL_GetError();
    windowClose();
    return false;
}

// Re-made when the picture's size calls for other whole multiples: the largest that do not
// exceed the picture, at least 1.
bool prepareIntermediate(Window& w, const SDL_Rect& picture) {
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

void toggleFullscreen(Window& w) {
    const bool fullscreen = (SDL_GetWindowFlags(w.window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(w.window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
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

// Whether Wayland's library can name the display's socket: an absolute WAYLAND_DISPLAY,
// or a name inside an absolute XDG_RUNTIME_DIR.
bool waylandReachable() {
    const char* display = SDL_getenv("WAYLAND_DISPLAY");
    if (display != nullptr && display[0] == '/') return true;
    const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
    return runtime != nullptr && runtime[0] == '/';
}

}  // namespace

bool windowOpen(const PlatformOptions& options) {
    openError.clear();
    // The show handles SIGINT and SIGTERM itself; SDL must not turn them into quit events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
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
    // An empty SDL_VIDEODRIVER in the environment would outrank a hint of normal priority.
    if (!driverChosen && hasX != hasWayland)
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, hasX ? "x11" : "wayland", SDL_HINT_OVERRIDE);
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
    active = new Window;
    Window& w = *active;
    const int scale = initialScale();
    w.window = SDL_CreateWindow(options.windowTitle.c_str(), SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, kPictureWidthUnit * scale,
                                kPictureHeightUnit * scale, SDL_WINDOW_RESIZABLE);
    if (w.window == nullptr) return fail("cannot create the window");
    SDL_SetWindowMinimumSize(w.window, kPictureWidthUnit, kPictureHeightUnit);
    w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_TARGETTEXTURE);
    if (w.renderer == nullptr) w.renderer = SDL_CreateRenderer(w.window, -1, 0);
    if (w.renderer == nullptr) return fail("cannot create a renderer");
    if (!SDL_RenderTargetSupported(w.renderer)) {
        SDL_SetError("the renderer cannot draw into textures");
        return fail("unsuitable renderer");
    }
    w.screen = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 kScreenWidth, kScreenHeight);
    if (w.screen == nullptr) return fail("cannot create the screen texture");
    SDL_SetTextureScaleMode(w.screen, SDL_ScaleModeNearest);
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    SDL_RenderClear(w.renderer);
    SDL_RenderPresent(w.renderer);
    return true;
}

const char* windowOpenError() {
    return openError.empty() ? "unknown reason" : openError.c_str();
}

void windowClose() {
    if (active != nullptr) {
        if (active->intermediate != nullptr) SDL_DestroyTexture(active->intermediate);
        if (active->screen != nullptr) SDL_DestroyTexture(active->screen);
        if (active->renderer != nullptr) SDL_DestroyRenderer(active->renderer);
        if (active->window != nullptr) SDL_DestroyWindow(active->window);
        delete active;
        active = nullptr;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void windowPresent(const std::uint8_t* video, const ColourTable& colours) {
    if (active == nullptr) return;
    Window& w = *active;
    if (!w.argbValid || std::memcmp(&w.argbColours, &colours, sizeof colours) != 0) {
        w.argbColours = colours;
        buildArgbTable(colours, w.argb);
        w.argbValid = true;
    }
    convertIndicesToArgb(video, kScreenWidth * kScreenHeight, w.argb, w.pixels);
    SDL_UpdateTexture(w.screen, nullptr, w.pixels, kScreenWidth * sizeof(std::uint32_t));

    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(w.renderer, &outputWidth, &outputHeight);
    const SDL_Rect picture = pictureRect(outputWidth, outputHeight);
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

void windowPoll(DisplayInput& input) {
    if (active == nullptr) return;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
            case SDL_QUIT:
                input.closeRequested = true;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) input.closeRequested = true;
                break;
            case SDL_KEYDOWN:
                if (event.key.repeat != 0 || isModifier(event.key.keysym.sym)) break;
                if (isFullscreenToggle(event.key)) {
                    toggleFullscreen(*active);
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
}

void windowSetTitle(const char* title) {
    if (active != nullptr) SDL_SetWindowTitle(active->window, title);
}
