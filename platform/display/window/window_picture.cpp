// The window's picture: the program's own scaler into the window's surface, or SDL's
// renderer; see window_picture.h.
#include "platform/display/window/window_picture.h"

#include <cctype>
#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/colour.h"
#include "platform/scaler/scaler.h"

namespace {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;

// Where the 4:3 picture stands in the renderer's output, black bars around it.
SDL_Rect fittedPicture(SDL_Renderer* renderer) {
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
    const PictureRect fitted = fitPicture(outputWidth, outputHeight);
    return SDL_Rect{fitted.x, fitted.y, fitted.width, fitted.height};
}

bool isOutOfMemory(const char* error) {
    return error != nullptr && std::strstr(error, "Out of memory") != nullptr;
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

// Re-made when the picture's size calls for other whole multiples: the largest that do not
// exceed the picture, at least 1.
bool prepareIntermediate(WindowPicture& w, const SDL_Rect& picture) {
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

void presentWithRenderer(WindowPicture& w, const std::uint8_t* video,
                         const std::uint32_t (&argb)[256]) {
    convertIndicesToArgb(video, kScreenWidth * kScreenHeight, argb, w.pixels);
    SDL_UpdateTexture(w.screen, nullptr, w.pixels, kScreenWidth * sizeof(std::uint32_t));
    const SDL_Rect picture = fittedPicture(w.renderer);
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
void presentOnSurface(WindowPicture& w, const std::uint8_t* video,
                      const std::uint32_t (&argb)[256]) {
    SDL_Surface* surface = SDL_GetWindowSurface(w.window);
    if (surface == nullptr) {
        if (isOutOfMemory(SDL_GetError())) w.outOfMemory = true;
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
            scalePicture(video, argb, surface->w, surface->h, pixels, pitch);
        } else {
            ScreenArea areas[kBands];
            changedAreas(video, w.drawnVideo, areas);
            for (const ScreenArea& area : areas) {
                if (area.firstRow > area.lastRow) continue;
                const PictureRect written =
                    scalePictureArea(video, argb, surface->w, surface->h, pixels, pitch, area);
                if (written.width <= 0 || written.height <= 0) continue;
                rects[rectCount++] = SDL_Rect{written.x, written.y, written.width, written.height};
            }
        }
    } else {
        const std::size_t count = static_cast<std::size_t>(surface->w) * surface->h;
        if (w.converted.size() != count) w.converted.assign(count, 0);
        scalePicture(video, argb, surface->w, surface->h, w.converted.data(), surface->w);
        SDL_ConvertPixels(surface->w, surface->h, SDL_PIXELFORMAT_ARGB8888, w.converted.data(),
                          surface->w * 4, format, surface->pixels, surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    std::memcpy(w.drawnVideo, video, sizeof w.drawnVideo);
    if (!whole && direct && rectCount == 0) return;  // the same picture as before
    const int updated = whole || !direct ? SDL_UpdateWindowSurface(w.window)
                                         : SDL_UpdateWindowSurfaceRects(w.window, rects, rectCount);
    if (updated != 0) {
        w.redrawAll = true;  // what did not reach the screen is sent whole next time
    } else if (whole) {
        w.drawnSurface = surface;
        w.drawnWidth = surface->w;
        w.drawnHeight = surface->h;
        w.redrawAll = false;
    }
}

}  // namespace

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

bool pictureOpenRenderer(WindowPicture& w) {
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

void pictureCloseRenderer(WindowPicture& w) {
    if (w.text != nullptr) SDL_DestroyTexture(w.text);
    w.text = nullptr;
    if (w.intermediate != nullptr) SDL_DestroyTexture(w.intermediate);
    if (w.screen != nullptr) SDL_DestroyTexture(w.screen);
    if (w.renderer != nullptr) SDL_DestroyRenderer(w.renderer);
    w.intermediate = nullptr;
    w.screen = nullptr;
    w.renderer = nullptr;
}

void picturePresent(WindowPicture& w, const std::uint8_t* video, const std::uint32_t (&argb)[256]) {
    if (w.useRenderer) {
        presentWithRenderer(w, video, argb);
    } else {
        presentOnSurface(w, video, argb);
    }
}

void picturePresentText(WindowPicture& w, const std::uint32_t* pixels, int width, int height) {
    if (w.useRenderer) {
        // Scaled here by the same scaler as on the surface, at the output's own size: the
        // text changes seldom, so a texture of that size is cheap.
        int outputWidth = 0;
        int outputHeight = 0;
        SDL_GetRendererOutputSize(w.renderer, &outputWidth, &outputHeight);
        if (outputWidth <= 0 || outputHeight <= 0) return;
        int textureWidth = 0;
        int textureHeight = 0;
        if (w.text != nullptr)
            SDL_QueryTexture(w.text, nullptr, nullptr, &textureWidth, &textureHeight);
        if (w.text == nullptr || textureWidth != outputWidth || textureHeight != outputHeight) {
            if (w.text != nullptr) SDL_DestroyTexture(w.text);
            w.text = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STATIC, outputWidth, outputHeight);
            if (w.text == nullptr) return;
        }
        const std::size_t count = static_cast<std::size_t>(outputWidth) * outputHeight;
        if (w.converted.size() != count) w.converted.assign(count, 0);
        scaleArgbPicture(pixels, width, height, outputWidth, outputHeight, w.converted.data(),
                         outputWidth);
        SDL_UpdateTexture(w.text, nullptr, w.converted.data(), outputWidth * 4);
        SDL_RenderCopy(w.renderer, w.text, nullptr, nullptr);
        SDL_RenderPresent(w.renderer);
        return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(w.window);
    if (surface == nullptr) {
        if (isOutOfMemory(SDL_GetError())) w.outOfMemory = true;
        return;
    }
    const Uint32 format = surface->format->format;
    const bool direct = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    if (direct) {
        scaleArgbPicture(pixels, width, height, surface->w, surface->h,
                         static_cast<std::uint32_t*>(surface->pixels), surface->pitch / 4);
    } else {
        const std::size_t count = static_cast<std::size_t>(surface->w) * surface->h;
        if (w.converted.size() != count) w.converted.assign(count, 0);
        scaleArgbPicture(pixels, width, height, surface->w, surface->h, w.converted.data(),
                         surface->w);
        SDL_ConvertPixels(surface->w, surface->h, SDL_PIXELFORMAT_ARGB8888, w.converted.data(),
                          surface->w * 4, format, surface->pixels, surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(w.window);
    w.redrawAll = true;  // the next frame of graphics draws the whole window again
}
