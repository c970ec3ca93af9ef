// The floor of the window's cost: a program that does nothing but copy a ready image of
// the window's size into the window's surface and push it to the X server 70 times a
// second, as the show's window does at the least. window_cost_bench measures it beside
// the show. Usage: window_floor WIDTH HEIGHT (runs until it is ended by a signal).
#include <SDL.h>
#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argumentCount, char** arguments) {
    if (argumentCount != 3) return 2;
    const int width = std::atoi(arguments[1]);
    const int height = std::atoi(arguments[2]);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (width <= 0 || height <= 0 || SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("window floor", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, width, height, 0);
    if (window == nullptr) return 1;
    std::vector<std::uint32_t> image(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = 0xFF000000u | (i * 2654435761u >> 8);
    constexpr long kFrameNs = 1'000'000'000L / 70;
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            if (event.type == SDL_QUIT) return 0;
        }
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (surface != nullptr && surface->w == width && surface->h == height) {
            for (int y = 0; y < height; ++y) {
                std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch,
                            image.data() + static_cast<std::size_t>(y) * width, width * 4u);
            }
            SDL_UpdateWindowSurface(window);
        }
        deadline.tv_nsec += kFrameNs;
        if (deadline.tv_nsec >= 1'000'000'000L) {
            deadline.tv_nsec -= 1'000'000'000L;
            ++deadline.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
    }
}
