# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the posix thread model, for
# std::thread). SMOKEDOTS_WINDOWS_DEPS names the folder where tools/build-windows.sh
# installs the libraries it builds from Debian's sources (SDL2, libpng, giflib, Highway's
# headers); zlib comes from Debian's libz-mingw-w64-dev in the compiler's own folder.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(SMOKEDOTS_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SMOKEDOTS_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SMOKEDOTS_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${SMOKEDOTS_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${SMOKEDOTS_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${SMOKEDOTS_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

set(SMOKEDOTS_WINDOWS_DEPS "" CACHE PATH "Where the libraries built for Windows are installed")
# try_compile projects see the same folders.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SMOKEDOTS_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${SMOKEDOTS_MINGW_TRIPLET} ${SMOKEDOTS_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# zlib1.dll is not shipped: the static zlib of libz-mingw-w64-dev is linked in.
set(ZLIB_USE_STATIC_LIBS ON)

# One program with no DLLs beside it: the C and C++ runtimes and winpthread linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
