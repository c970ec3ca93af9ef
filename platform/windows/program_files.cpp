// Files that come with the program on Windows: the window module and the bundled scenes,
// found from the program's own place: scenes\ beside smokedots.exe, in the unpacked zip,
// the build folder and the installed folder alike. The user's own scenes are in
// %APPDATA%\smokedots\scenes. Paths are UTF-8 here and wide at every call.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform_internal.h"
#include "platform/windows/wide_path.h"

namespace {

DWORD attributesOf(const std::string& path) {
    return GetFileAttributesW(widePath(path).c_str());
}

bool isDirectory(const std::string& path) {
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool isRegularFile(const std::string& path) {
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

std::string inProgramFolder(const char* relative) {
    const std::string program = platformProgramFolder();
    if (program.empty()) return {};
    const std::string folder = relative[0] == '\0' ? program : program + "\\" + relative;
    return isDirectory(folder) ? folder : std::string{};
}

std::FILE* openForReading(const std::string& path) {
    return _wfopen(widePath(path).c_str(), L"rb");
}

}  // namespace

std::string platformProgramFolder() {
    const std::string executable = utf8Text(programPath().c_str());
    const std::size_t slash = executable.find_last_of("\\/");
    return slash == std::string::npos ? std::string{} : executable.substr(0, slash);
}

std::string platformModuleFolder() {
    return inProgramFolder("");
}

std::string platformSceneFolder() {
    return inProgramFolder("scenes");
}

// The documents (README.txt) stand beside the program in the zip and the installed folder.
std::string platformDocumentFolder() {
    const std::string program = platformProgramFolder();
    return !program.empty() && isRegularFile(program + "\\README.txt") ? program : std::string{};
}

namespace {

constexpr std::string_view kSceneSuffix = ".scene";

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The first line of the file's leading comment, without the "#", surrounding blanks and a
// "NAME:" that repeats the scene's name; "" when the file does not start with a comment.
std::string firstCommentLine(const std::string& path, const std::string& name) {
    std::FILE* file = openForReading(path);
    if (file == nullptr) return {};
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    if (!read || line[0] != '#') return {};
    std::string_view text = line + 1;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    const std::string prefix = name + ":";
    if (text.substr(0, prefix.size()) == prefix) {
        text.remove_prefix(prefix.size());
        while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    }
    // A control byte would reach the terminal as part of an escape sequence.
    std::string description(text);
    for (char& c : description) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    return description;
}

}  // namespace

std::string platformUserSceneFolder() {
    const wchar_t* data = _wgetenv(L"APPDATA");
    if (data == nullptr || data[0] == L'\0') return {};
    return utf8Text(data) + "\\smokedots\\scenes";
}

namespace {

// The scenes of one folder, in the order the folder gives them.
void addScenes(const std::string& folder, bool users, std::vector<BundledScene>& scenes) {
    if (folder.empty()) return;
    WIN32_FIND_DATAW entry{};
    const HANDLE search = FindFirstFileW(widePath(folder + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = utf8Text(entry.cFileName);
        const std::string_view file = name;
        if (!endsWith(file, kSceneSuffix) || file.size() == kSceneSuffix.size()) continue;
        const std::string path = folder + "\\" + name;
        if (!isRegularFile(path)) continue;
        BundledScene scene;
        scene.name = std::string(file.substr(0, file.size() - kSceneSuffix.size()));
        scene.description = firstCommentLine(path, scene.name);
        scene.users = users;
        scenes.push_back(std::move(scene));
    } while (FindNextFileW(search, &entry) != 0);
    FindClose(search);
}

// The scene file for a name in folder, "" when there is none.
std::string sceneIn(const std::string& folder, const std::string& file) {
    if (folder.empty()) return {};
    const std::string path = folder + "\\" + file;
    return isRegularFile(path) ? path : std::string{};
}

}  // namespace

std::vector<BundledScene> platformBundledScenes() {
    std::vector<BundledScene> scenes;
    addScenes(platformUserSceneFolder(), true, scenes);
    addScenes(platformSceneFolder(), false, scenes);
    // By name, the user's first; a bundled scene behind a user's one of its name is dropped.
    std::stable_sort(scenes.begin(), scenes.end(),
                     [](const BundledScene& a, const BundledScene& b) {
                         return a.name != b.name ? a.name < b.name : a.users && !b.users;
                     });
    std::vector<BundledScene> unique;
    for (BundledScene& scene : scenes) {
        if (!unique.empty() && unique.back().name == scene.name) {
            unique.back().hidesBundled = true;
            continue;
        }
        unique.push_back(std::move(scene));
    }
    return unique;
}

std::string platformScriptPath(const char* name) {
    const std::string given = name;
    // A drive letter or either slash makes it a path.
    if (given.empty() || given == "-" || given.find_first_of("/\\:") != std::string::npos ||
        isRegularFile(given)) {
        return given;
    }
    const std::string file =
        endsWith(given, kSceneSuffix) ? given : given + std::string(kSceneSuffix);
    std::string found = sceneIn(platformUserSceneFolder(), file);
    if (found.empty()) found = sceneIn(platformSceneFolder(), file);
    return found.empty() ? given : found;
}
