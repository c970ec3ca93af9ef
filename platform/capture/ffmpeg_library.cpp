// Loading FFmpeg's libraries by their sonames, the major versions of the headers.
#include "platform/capture/ffmpeg_library.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/platform.h"

namespace {

// Resolves FFmpeg's functions at run time: the first ffmpegLibrary call runs load, which opens
// four libraries and fills a table of function pointers. The outcome, success or failure, stays in
// one static Loaded that answers later calls. The table is handed out only when every listed
// function was found.
struct Loaded {
    FfmpegLibrary functions;
    bool ok = false;
    std::string error;
};

// Writes error only while it is empty, so the first failure is the one reported. Major 59 turns
// "avutil" into libavutil.so.59.
void* openLibrary(const char* name, int major, std::string& error) {
    const std::string soname = std::string("lib") + name + ".so." + std::to_string(major);
    // RTLD_NOW makes unresolved symbols fail here, not at a later call.
    void* handle = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr && error.empty()) {
        const char* why = dlerror();
        error = "FFmpeg's libraries cannot be loaded (" +
                platformEscapedPath(why != nullptr ? why : soname.c_str()) + ")";
    }
    return handle;
}

Loaded load() {
    Loaded loaded;
    void* avutil = openLibrary("avutil", LIBAVUTIL_VERSION_MAJOR, loaded.error);
    void* avcodec = openLibrary("avcodec", LIBAVCODEC_VERSION_MAJOR, loaded.error);
    void* avformat = openLibrary("avformat", LIBAVFORMAT_VERSION_MAJOR, loaded.error);
    void* swscale = openLibrary("swscale", LIBSWSCALE_VERSION_MAJOR, loaded.error);
    if (!loaded.error.empty()) return loaded;
// The pointer types come from the headers, hence the matching major versions above.
#define SMOKEDOTS_FFMPEG_FIND(library, name)                                            \
    loaded.functions.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
    if (loaded.functions.name == nullptr) {                                             \
        loaded.error = "FFmpeg's libraries lack " #name;                                \
        return loaded;                                                                  \
    }
    SMOKEDOTS_FFMPEG_FUNCTIONS(SMOKEDOTS_FFMPEG_FIND)
#undef SMOKEDOTS_FFMPEG_FIND
    loaded.ok = true;
    return loaded;
}

}  // namespace

const FfmpegLibrary* ffmpegLibrary(std::string& error) {
    static std::once_flag once;
    static Loaded loaded;
    // Concurrent first callers wait here; a failed load is not retried.
    std::call_once(once, [] { loaded = load(); });
    if (!loaded.ok) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.functions;
}
