// Modules of the program: shared objects installed with it that hold what only some runs
// need (the window and the libraries behind it), so that a run without it never loads
// them. Each module exports one C function that returns a table of its functions.
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/platform_internal.h"

namespace {

bool readAt(int descriptor, void* buffer, std::size_t size, off_t offset) {
    return pread(descriptor, buffer, size, offset) == static_cast<ssize_t>(size);
}

bool within(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize) {
    return offset <= fileSize && size <= fileSize - offset;
}

// Whether the open file is a whole shared object for this machine: the loader maps its
// segments straight from the file, and touching a page past the end of a truncated file
// kills the process (SIGBUS). Empty when it is; else why not.
std::string damageOf(int descriptor) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0) return std::strerror(errno);
    if (!S_ISREG(status.st_mode)) return "it is not a regular file";
    const auto fileSize = static_cast<std::uint64_t>(status.st_size);
    ElfW(Ehdr) header{};
    if (!readAt(descriptor, &header, sizeof header, 0) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
        return "it is not a shared object (damaged or cut short)";
    }
    if (header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
        header.e_type != ET_DYN || header.e_phentsize != sizeof(ElfW(Phdr))) {
        return "it is not a shared object for this machine";
    }
    const std::uint64_t tableSize = std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr));
    if (!within(header.e_phoff, tableSize, fileSize) ||
        !within(header.e_shoff, std::uint64_t{header.e_shnum} * header.e_shentsize, fileSize)) {
        return "it is cut short";
    }
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment{};
        if (!readAt(descriptor, &segment, sizeof segment,
                    static_cast<off_t>(header.e_phoff + i * sizeof segment))) {
            return "it is cut short";
        }
        if (segment.p_type == PT_LOAD && !within(segment.p_offset, segment.p_filesz, fileSize)) {
            return "it is cut short";
        }
    }
    return {};
}

}  // namespace

// Loaded once and never unloaded: a module's libraries may keep threads and handlers.
const void* platformLoadModule(const char* file, const char* entry, std::string& error) {
    const std::string folder = platformModuleFolder();
    if (folder.empty()) {
        error = std::string("the program cannot find its own folder to load ") + file;
        return nullptr;
    }
    const std::string path = folder + "/" + file;
    // Checked first, then loaded through the descriptor checked (where /proc shows it), so
    // that a damaged module gives a line and not a crash.
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        error = path + ": " + std::strerror(errno);
        return nullptr;
    }
    const std::string damage = damageOf(descriptor);
    if (!damage.empty()) {
        close(descriptor);
        error = path + ": " + damage;
        return nullptr;
    }
    const std::string checked = "/proc/self/fd/" + std::to_string(descriptor);
    void* handle = dlopen(access(checked.c_str(), R_OK) == 0 ? checked.c_str() : path.c_str(),
                          RTLD_NOW | RTLD_LOCAL);
    close(descriptor);
    if (handle == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "cannot load " + path;
        return nullptr;
    }
    using Entry = const void* (*)();
    const auto function = reinterpret_cast<Entry>(dlsym(handle, entry));
    const void* table = function != nullptr ? function() : nullptr;
    if (table == nullptr) {
        error = path + " has no " + entry;
        return nullptr;
    }
    return table;
}
