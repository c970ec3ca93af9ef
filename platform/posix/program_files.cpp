// Files that come with the program: the window module and the bundled scenes. They are
// found from the program's own place, so that the build folder and an installed tree (in
// any prefix) both work: beside the executable in the build folder, and in the installed
// tree at the paths relative to bin/ that the build passes in. The user's own scenes are
// found where the XDG base directories put a user's data.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform_internal.h"

#ifndef SMOKEDOTS_INSTALLED_MODULE_FOLDER
#define SMOKEDOTS_INSTALLED_MODULE_FOLDER "../lib/smokedots"
#endif
#ifndef SMOKEDOTS_INSTALLED_SCENE_FOLDER
#define SMOKEDOTS_INSTALLED_SCENE_FOLDER "../share/smokedots/scenes"
#endif
#ifndef SMOKEDOTS_INSTALLED_DOCUMENT_FOLDER
#define SMOKEDOTS_INSTALLED_DOCUMENT_FOLDER "../share/doc/smokedots"
#endif

namespace {

bool isDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The first of the installed and the build folder's place that exists, "" when neither
// (inBuildTree nullptr: nothing there), without "bin/.." so that messages show it plainly.
std::string firstFolder(const char* installed, const char* inBuildTree) {
    const std::string program = platformProgramFolder();
    if (program.empty()) return {};
    for (const char* relative : {installed, inBuildTree}) {
        if (relative == nullptr) continue;
        const std::string folder = program + "/" + relative;
        if (!isDirectory(folder)) continue;
        char resolved[PATH_MAX];
        return realpath(folder.c_str(), resolved) != nullptr ? std::string(resolved) : folder;
    }
    return {};
}

}  // namespace

std::string platformProgramFolder() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    const std::string executable(path, static_cast<std::size_t>(length));
    const std::size_t slash = executable.find_last_of('/');
    return slash == std::string::npos ? std::string{} : executable.substr(0, slash);
}

std::string platformModuleFolder() {
    return firstFolder(SMOKEDOTS_INSTALLED_MODULE_FOLDER, ".");
}

std::string platformSceneFolder() {
    return firstFolder(SMOKEDOTS_INSTALLED_SCENE_FOLDER, "scenes");
}

std::string platformDocumentFolder() {
    return firstFolder(SMOKEDOTS_INSTALLED_DOCUMENT_FOLDER, nullptr);
}

namespace {

constexpr std::string_view kSceneSuffix = ".scene";

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The first line of the file's leading comment, without the "#", surrounding blanks and a
// "NAME:" that repeats the scene's name; "" when the file does not start with a comment.
std::string firstCommentLine(const std::string& path, const std::string& name) {
    std::FILE* file = std::fopen(path.c_str(), "r");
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
    // A relative XDG_DATA_HOME is to be ignored, as an empty one.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') return std::string(data) + "/smokedots/scenes";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return std::string(home) + "/.local/share/smokedots/scenes";
    }
    return {};
}

namespace {

// The scenes of one folder, in the order the folder gives them.
void addScenes(const std::string& folder, bool users, std::vector<BundledScene>& scenes) {
    if (folder.empty()) return;
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) return;
    while (const dirent* entry = readdir(directory)) {
        const std::string_view file = entry->d_name;
        if (!endsWith(file, kSceneSuffix) || file.size() == kSceneSuffix.size()) continue;
        const std::string path = folder + "/" + std::string(file);
        if (!isRegularFile(path)) continue;
        BundledScene scene;
        scene.name = std::string(file.substr(0, file.size() - kSceneSuffix.size()));
        scene.description = firstCommentLine(path, scene.name);
        scene.users = users;
        scenes.push_back(std::move(scene));
    }
    closedir(directory);
}

// The scene file for a name in folder, "" when there is none.
std::string sceneIn(const std::string& folder, const std::string& file) {
    if (folder.empty()) return {};
    const std::string path = folder + "/" + file;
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
    if (given.empty() || given == "-" || given.find('/') != std::string::npos ||
        isRegularFile(given)) {
        return given;
    }
    const std::string file =
        endsWith(given, kSceneSuffix) ? given : given + std::string(kSceneSuffix);
    std::string found = sceneIn(platformUserSceneFolder(), file);
    if (found.empty()) found = sceneIn(platformSceneFolder(), file);
    return found.empty() ? given : found;
}
