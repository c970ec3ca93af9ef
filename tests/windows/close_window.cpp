// For the tests under Wine: what a window's close button sends (WM_SYSCOMMAND with
// SC_CLOSE), sent to the window of the title given. Status 1 when there is no such window.
#include <windows.h>

#include <string>

int main(int count, char** arguments) {
    if (count != 2) return 2;
    const std::string title = arguments[1];
    HWND window = FindWindowA(nullptr, title.c_str());
    if (window == nullptr) return 1;
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
}
