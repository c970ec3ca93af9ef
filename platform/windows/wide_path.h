// Paths and texts between the show's UTF-8 and Windows' wide (UTF-16) calls, and the
// reasons of failed calls in the words the other builds use.
#pragma once

#include <string>

// The UTF-8 text as UTF-16 for the wide calls; bytes that are not UTF-8 become U+FFFD.
std::wstring widePath(const char* utf8);
std::wstring widePath(const std::string& utf8);
std::string utf8Text(const wchar_t* wide);

// The running program's own path (GetModuleFileNameW, however long); empty when Windows
// cannot say.
std::wstring programPath();

// The errno value nearest to a Windows error code (GetLastError), so that messages say
// "No such file or directory" or "Permission denied" as on the other builds.
int errnoOfWindowsError(unsigned long code);
