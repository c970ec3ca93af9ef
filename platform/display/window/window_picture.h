// How the window's picture reaches the screen, one of two ways chosen when it opens:
// - the window's own surface (X11's shared-memory image): the program converts and scales
//   each frame with the vector scaler (platform/scaler/scaler.h) and hands the X server the
//   finished picture, redrawing only what changed; no OpenGL is loaded;
// - SDL's renderer, where a graphics processor draws: the screen is uploaded at 320 x 200,
//   enlarged by whole multiples into an intermediate texture and scaled smoothly there.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

struct WindowPicture {
    SDL_Window* window = nullptr;
    bool useRenderer = false;
    // Renderer presentation.
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* screen = nullptr;        // 320 x 200, the screen's colours
    SDL_Texture* intermediate = nullptr;  // the screen enlarged by whole multiples
    int intermediateScaleX = 0;
    int intermediateScaleY = 0;
    std::uint32_t pixels[320 * 200] = {};
    SDL_Texture* text = nullptr;  // the text screen, 720 x 400
    // Surface presentation: the surface last drawn whole (bars and all) and the screen last
    // drawn; later frames redraw only the part of the picture that changed.
    SDL_Surface* drawnSurface = nullptr;
    int drawnWidth = 0;
    int drawnHeight = 0;
    bool redrawAll = true;  // the next frame draws the whole surface (new, exposed, recoloured)
    std::uint8_t drawnVideo[320 * 200] = {};
    std::vector<std::uint32_t> converted;  // for surfaces that are not 32-bit xRGB
    bool outOfMemory = false;              // no surface could be made for lack of memory
};

// Whether the renderer SDL gave draws on a graphics processor: SDL's software renderer
// does not, nor does OpenGL on one of Mesa's software rasterisers.
bool rendererUsesGraphicsProcessor(SDL_Renderer* renderer);
// The renderer and its textures for picture.window; false (SDL_GetError says why) when
// they cannot be made.
bool pictureOpenRenderer(WindowPicture& picture);
void pictureCloseRenderer(WindowPicture& picture);
// Shows the text screen (width x height colours) in the way chosen, the whole window drawn.
void picturePresentText(WindowPicture& picture, const std::uint32_t* pixels, int width, int height);
// Shows video (320 x 200 palette indices) through argb, in the way chosen.
void picturePresent(WindowPicture& picture, const std::uint8_t* video,
                    const std::uint32_t (&argb)[256]);
