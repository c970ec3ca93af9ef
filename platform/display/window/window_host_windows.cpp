// Drawing into another program's window on Windows (window_host.h): the preview window that
// the screensaver settings hand a screensaver ("/p HWND"), given by its handle. Plain GDI,
// without SDL: SDL would take the window over (replace its window procedure), which
// another process's window refuses. Each frame is scaled by the vector scaler into a
// bitmap of the window's client size and put on the window's device context; the window's
// size is read again every frame, and a window that no longer exists ends the show like a
// close request.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/display/window/window_host.h"
#include "platform/scaler/scaler.h"

namespace {

struct HostState {
    HWND window = nullptr;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    ColourTable colours{};
    bool coloursValid = false;
    std::uint32_t argb[256] = {};
    bool gone = false;
    bool outOfMemory = false;
};

HostState* host = nullptr;

// The largest picture drawn: the largest --scale window's.
constexpr int kLargestPictureWidth = 10240;
constexpr int kLargestPictureHeight = 7680;

// The part of the client area a picture is drawn for: never larger than the desktop (any
// program can make the window as large as it likes); false when the window is gone.
bool clientSize(HWND window, int& width, int& height) {
    RECT area{};
    if (IsWindow(window) == 0 || GetClientRect(window, &area) == 0) return false;
    const int screenWidth = std::max(1, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    const int screenHeight = std::max(1, GetSystemMetrics(SM_CYVIRTUALSCREEN));
    width = std::min({static_cast<int>(area.right - area.left), screenWidth, kLargestPictureWidth});
    height =
        std::min({static_cast<int>(area.bottom - area.top), screenHeight, kLargestPictureHeight});
    return true;
}

}  // namespace

bool hostWindowOpen(const PlatformOptions& options, const WindowHooks&, std::string& error) {
    if (options.rootWindow) {
        error = "Windows has no root window to draw on; give a window's handle";
        return false;
    }
    const auto window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(options.foreignWindow));
    int width = 0;
    int height = 0;
    if (!clientSize(window, width, height)) {
        error = "there is no such window";
        return false;
    }
    host = new HostState;
    host->window = window;
    host->width = width;
    host->height = height;
    return true;
}

void hostWindowClose() {
    delete host;
    host = nullptr;
}

void hostWindowPresent(const std::uint8_t* video, const ColourTable& colours) {
    if (host == nullptr || host->gone) return;
    HostState& h = *host;
    if (!clientSize(h.window, h.width, h.height)) {
        h.gone = true;
        return;
    }
    if (h.width <= 0 || h.height <= 0) return;  // minimised, or not laid out yet
    if (!h.coloursValid || std::memcmp(&h.colours, &colours, sizeof colours) != 0) {
        h.colours = colours;
        buildArgbTable(colours, h.argb);
        h.coloursValid = true;
    }
    try {
        h.pixels.resize(static_cast<std::size_t>(h.width) * static_cast<std::size_t>(h.height));
    } catch (const std::bad_alloc&) {
        h.outOfMemory = true;  // the show ends with the window's own line (windowFailure)
        h.gone = true;
        return;
    }
    scalePicture(video, h.argb, h.width, h.height, h.pixels.data(), h.width);
    BITMAPINFO bitmap{};
    bitmap.bmiHeader.biSize = sizeof bitmap.bmiHeader;
    bitmap.bmiHeader.biWidth = h.width;
    bitmap.bmiHeader.biHeight = -h.height;  // top row first
    bitmap.bmiHeader.biPlanes = 1;
    bitmap.bmiHeader.biBitCount = 32;
    bitmap.bmiHeader.biCompression = BI_RGB;
    HDC context = GetDC(h.window);
    if (context == nullptr) return;
    SetDIBitsToDevice(context, 0, 0, static_cast<DWORD>(h.width), static_cast<DWORD>(h.height), 0,
                      0, 0, static_cast<UINT>(h.height), h.pixels.data(), &bitmap, DIB_RGB_COLORS);
    ReleaseDC(h.window, context);
}

void hostWindowPoll(DisplayInput& input) {
    if (host == nullptr) return;
    if (!host->gone && IsWindow(host->window) == 0) host->gone = true;
    if (host->gone) input.closeRequested = true;
}

bool hostWindowOutOfMemory() {
    return host != nullptr && host->outOfMemory;
}

int hostWindowEventDescriptor() {
    return -1;
}
