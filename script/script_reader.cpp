// The script reader (to be written).
#include "script/script.h"

void readScript(const char* path, Scene& scene) {
    (void)scene;
    if (platformOpenTextFile(path) == nullptr) {
        platformSetVideoMode(kVideoModeText);
        platformExit(6);
    }
    platformPrint("Press any key to begin.\n\n");
}
