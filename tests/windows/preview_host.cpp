// A stand-in for the screensaver settings' preview, for the tests under Wine: a window of
// 320 x 240 titled "preview host" whose handle it writes, in decimal, to the file named by
// its argument. It then runs "smokedots.scr /p HANDLE" as Windows does (the screensaver's
// path is its second argument); a key pressed in its window destroys the window, and it
// waits for the screensaver to end and exits with its status.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A key closes the preview, as leaving the settings page does.
    if (message == WM_KEYDOWN) {
        DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int main(int count, char** arguments) {
    if (count != 3) return 2;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = L"preview-host";
    RegisterClassW(&windowClass);
    RECT area{0, 0, 320, 240};
    AdjustWindowRect(&area, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowW(L"preview-host", L"preview host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                0, 0, area.right - area.left, area.bottom - area.top, nullptr,
                                nullptr, windowClass.hInstance, nullptr);
    if (window == nullptr) return 3;
    const std::string handle = std::to_string(reinterpret_cast<std::uintptr_t>(window));
    std::string command = std::string("\"") + arguments[2] + "\" /p " + handle;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &process) == 0) {
        return 4;
    }
    if (FILE* file = std::fopen(arguments[1], "w")) {
        std::fprintf(file, "%s\n", handle.c_str());
        std::fclose(file);
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // The preview ends with its window; give it 10 s.
    if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) return 5;
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
}
