// Files that come with the program: the window module and the bundled scenes. They are
// found from the program's own place, so that the build folder and an installed tree (in
// any prefix) both work: beside the executable in the build folder, and in the installed
// tree at the paths relative to bin/ that the build passes in.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "platform/platform_internal.h"

#ifndef SMOKEDOTS_INSTALLED_MODULE_FOLDER
#define SMOKEDOTS_INSTALLED_MODULE_FOLDER "../lib/smokedots"
#endif
#ifndef SMOKEDOTS_INSTALLED_SCENE_FOLDER
#define SMOKEDOTS_INSTALLED_SCENE_FOLDER "../share/smokedots/scenes"
#endif

namespace {

bool isDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The first of the installed and the build folder's place that exists, "" when neither.
std::string firstFolder(const char* installed, const char* inBuildTree) {
    const std::string program = platformProgramFolder();
    if (program.empty()) return {};
    for (const char* relative : {installed, inBuildTree}) {
        const std::string folder = program + "/" + relative;
        if (isDirectory(folder)) return folder;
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
