// For the tests under Wine: runs the command line given as Explorer starts a program that
// has no console, without standard input, output or error, waits for it and exits with its
// status.
#include <windows.h>

#include <string>

int main(int count, char** arguments) {
    if (count != 2) return 2;
    std::string command = arguments[1];
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                       nullptr, &startup, &process) == 0) {
        return 3;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 4;
    GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
}
