// The screensaver's own services (platform.h): its settings dialog, its settings file in
// %APPDATA%\smokedots, and the hand-over from the copy in the system folder, where Windows
// lists screensavers, to the installed program's copy beside its scenes.
#include <shlobj.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/windows/wide_path.h"

namespace {

// Must run before any other call that could overwrite the thread's last error. With
// FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address through the
// cast pointer, so LocalFree has to release it; when no text is found the pointer stays null and
// "unknown error" is used.
std::wstring lastErrorText() {
    wchar_t* text = nullptr;
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, GetLastError(), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring result = text != nullptr ? text : L"unknown error";
    LocalFree(text);
    // System messages end in a full stop and a line break, which would spoil a one-line report:
    // "Access is denied.\r\n" becomes "Access is denied".
    while (!result.empty() &&
           (result.back() == L'\n' || result.back() == L'\r' || result.back() == L'.')) {
        result.pop_back();
    }
    return result;
}

// "PATH: reason" of the call that just failed, its reason taken before anything else runs.
std::string failureAt(const std::wstring& path) {
    const std::wstring reason = lastErrorText();
    return utf8Text(path.c_str()) + ": " + utf8Text(reason.c_str());
}

// %APPDATA%\smokedots, "" when Windows names no such folder.
std::wstring settingsFolder() {
    wchar_t* roaming = nullptr;
    if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &roaming) != S_OK) {
        // The shell asks for this pointer to be freed even when the call failed; freeing null does
        // nothing.
        CoTaskMemFree(roaming);
        return {};
    }
    std::wstring folder = std::wstring(roaming) + L"\\smokedots";
    CoTaskMemFree(roaming);
    return folder;
}

constexpr wchar_t kSettingsFile[] = L"screensaver.ini";
constexpr std::size_t kSettingsLimitBytes = 64 * 1024;  // a settings file is a few lines

// The part before the last slash of either kind, without the slash: "C:\a\b.scr" gives "C:\a". A
// bare file name gives "", which the hand-over takes as a reason to stay in this process.
std::wstring folderOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

bool isFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would
    // pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The folder the installer put the program in, as it recorded it in the registry.
std::wstring installedFolder() {
    wchar_t folder[MAX_PATH] = {};
    // One character fewer than the zeroed array holds is offered, so the text stays terminated. A
    // value that does not fit, or is not a plain string, makes the call fail and counts as no
    // installation.
    DWORD bytes = sizeof folder - sizeof(wchar_t);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\smokedots", L"InstallFolder", RRF_RT_REG_SZ,
                     nullptr, folder, &bytes) != ERROR_SUCCESS) {
        return {};
    }
    std::wstring result = folder;
    while (!result.empty() && (result.back() == L'\\' || result.back() == L'/')) result.pop_back();
    return result;
}

// The dialog's controls.
enum : int { kSceneList = 101, kSpeedList = 102 };

// Shared between platformScreensaverDialog, on whose stack it lives, and dialogProcedure, which
// finds it through the window's user data. The scene and speed mean something only when chosen is
// set; done ends the message loop.
struct DialogState {
    HWND sceneList = nullptr;
    HWND speedList = nullptr;
    int scene = 0;
    int speed = 0;
    bool chosen = false;
    bool done = false;
};

LRESULT CALLBACK dialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null for the messages sent while the window is being created, since the pointer is stored
    // only afterwards; hence the null checks below.
    auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_COMMAND:
            if (state == nullptr) break;
            if (LOWORD(wParam) == IDOK) {
                // The selections are read before DestroyWindow, because the lists are destroyed
                // along with their parent.
                state->scene = static_cast<int>(SendMessageW(state->sceneList, CB_GETCURSEL, 0, 0));
                state->speed = static_cast<int>(SendMessageW(state->speedList, CB_GETCURSEL, 0, 0));
                state->chosen = true;
                DestroyWindow(window);
                return 0;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                DestroyWindow(window);
                return 0;
            }
            break;
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            // OK, Cancel and the close box all end here. A flag is used rather than
            // PostQuitMessage, whose WM_QUIT would concern the whole thread and not just this
            // dialog.
            if (state != nullptr) state->done = true;
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND addControl(HWND parent, const wchar_t* kind, const wchar_t* text, DWORD style, int x, int y,
                int width, int height, int id, HFONT font) {
    // For a child window the menu argument carries the control's id, which comes back in the low
    // word of WM_COMMAND's wParam.
    HWND control = CreateWindowExW(
        0, kind, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    return control;
}

HWND addList(HWND parent, const std::vector<std::string>& items, int selected, int y, int id,
             HFONT font) {
    // The height of 200 covers the opened list too, not just the closed box. Without CBS_SORT the
    // items keep the vector's order, so a selected index is also an index into items.
    HWND list = addControl(parent, L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, 90,
                           y, 250, 200, id, font);
    for (const std::string& item : items) {
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widePath(item).c_str()));
    }
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    return list;
}

}  // namespace

bool platformScreensaverDialog(std::uintptr_t owner, const std::vector<std::string>& scenes,
                               const std::vector<std::string>& speeds, int& scene, int& speed) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = dialogProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"smokedots-screensaver-settings";
    // The result is not checked: on a second call in the same process the class is already
    // registered, and CreateWindowExW finds it by name.
    RegisterClassW(&windowClass);
    const auto parent = reinterpret_cast<HWND>(owner);
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_POPUP;
    // The size wanted for the client area, which AdjustWindowRect grows by the frame and caption.
    // The lists (90 + 250) and the Cancel button (260 + 80) both end at 340, leaving a margin of
    // 20.
    RECT area{0, 0, 360, 140};
    AdjustWindowRect(&area, style, FALSE);
    HWND window = CreateWindowExW(WS_EX_DLGMODALFRAME, windowClass.lpszClassName,
                                  L"smokedots screensaver settings", style, CW_USEDEFAULT,
                                  CW_USEDEFAULT, area.right - area.left, area.bottom - area.top,
                                  IsWindow(parent) ? parent : nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return false;
    DialogState state;
    // Has to come before the message loop, or the procedure could neither record a choice nor
    // report that the window is gone.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
    const auto font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    addControl(window, L"STATIC", L"Scene:", 0, 20, 23, 65, 20, 0, font);
    state.sceneList = addList(window, scenes, scene, 20, kSceneList, font);
    addControl(window, L"STATIC", L"Speed:", 0, 20, 58, 65, 20, 0, font);
    state.speedList = addList(window, speeds, speed, 55, kSpeedList, font);
    addControl(window, L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 170, 100, 80, 26, IDOK,
               font);
    addControl(window, L"BUTTON", L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 260, 100, 80, 26, IDCANCEL,
               font);
    if (IsWindow(parent)) EnableWindow(parent, FALSE);  // modal to the settings it came from
    ShowWindow(window, SW_SHOW);
    SetFocus(state.sceneList);
    MSG message;
    while (!state.done && GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Tab, Enter (OK) and Esc (Cancel) as in any dialog.
        if (IsDialogMessageW(window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (IsWindow(parent)) {
        EnableWindow(parent, TRUE);
        SetForegroundWindow(parent);
    }
    if (!state.chosen) return false;
    // CB_GETCURSEL gives -1 when nothing is selected; the caller's value is then left as it was.
    if (state.scene >= 0) scene = state.scene;
    if (state.speed >= 0) speed = state.speed;
    return true;
}

std::string platformReadScreensaverSettings() {
    const std::wstring folder = settingsFolder();
    if (folder.empty()) return {};
    std::string bytes;
    std::string error;
    // Any failure to read, a missing file included, gives "" and the error text is dropped, so the
    // caller cannot tell it from an empty file.
    if (!platformReadFileBytes(utf8Text((folder + L"\\" + kSettingsFile).c_str()).c_str(),
                               kSettingsLimitBytes, bytes, error)) {
        return {};
    }
    return bytes;
}

bool platformWriteScreensaverSettings(const std::string& text, std::string& error) {
    const std::wstring folder = settingsFolder();
    if (folder.empty()) {
        error = "Windows names no application data folder";
        return false;
    }
    // Creates only the last level of the path; a folder that already exists counts as success.
    if (CreateDirectoryW(folder.c_str(), nullptr) == 0 && GetLastError() != ERROR_ALREADY_EXISTS) {
        error = failureAt(folder);
        return false;
    }
    // The text goes to a second file that then replaces the real one, so a failed write leaves the
    // earlier settings untouched.
    const std::wstring target = folder + L"\\" + kSettingsFile;
    const std::wstring temporary = target + L".new";
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = failureAt(temporary);
        return false;
    }
    DWORD written = 0;
    const bool wrote =
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != 0 &&
        written == text.size() && FlushFileBuffers(file) != 0;
    // Taken before CloseHandle, which could change the last error.
    if (!wrote) error = failureAt(temporary);
    // The file was opened without sharing, so it must be closed before it can be renamed.
    CloseHandle(file);
    if (wrote && MoveFileExW(temporary.c_str(), target.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
        return true;
    }
    if (wrote) error = failureAt(target);
    // Reached when either the write or the rename failed; the error is already recorded, so this
    // call cannot disturb it.
    DeleteFileW(temporary.c_str());
    return false;
}

// Returns true only after the installed copy has run and ended, with its exit code in status. On
// false, status is untouched and the caller is still the one to do the work.
bool platformScreensaverHandOver(int& status) {
    const std::wstring self = programPath();
    const std::wstring ownFolder = folderOf(self);
    // A copy with scenes beside it needs no hand-over.
    if (ownFolder.empty() || isFolder(ownFolder + L"\\scenes")) return false;
    const std::wstring installed = installedFolder();
    if (installed.empty() || !isFolder(installed + L"\\scenes")) return false;
    const std::wstring program = installed + L"\\smokedots.scr";
    // Keeps the program from starting itself again without end; case is ignored, as in Windows
    // file names.
    if (CompareStringOrdinal(program.c_str(), -1, self.c_str(), -1, TRUE) == CSTR_EQUAL)
        return false;
    // The same arguments, after the program's own name as it was written.
    const wchar_t* line = GetCommandLineW();
    bool quoted = false;
    // Skips the program's name, in which blanks count only inside quotes. From "C:\My Files\x.scr"
    // /s, quoted as shown, what remains is the blank and /s, which is put after the new quoted
    // path.
    while (*line != L'\0' && (quoted || (*line != L' ' && *line != L'\t'))) {
        if (*line == L'"') quoted = !quoted;
        ++line;
    }
    std::wstring command = L"\"" + program + L"\"" + line;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into its command line, so it gets the string's own mutable buffer.
    if (CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       installed.c_str(), &startup, &process) == 0) {
        return false;
    }
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    // Stays 1, a failure, if the exit code cannot be fetched.
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    status = static_cast<int>(code);
    return true;
}
