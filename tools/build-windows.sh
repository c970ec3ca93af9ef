#!/usr/bin/env bash
# Cross-builds smokedots for 64-bit Windows on Debian with mingw-w64 and prints the path of
# the zip it makes: build-windows/smokedots-VERSION-windows-x64.zip. The libraries come
# from Debian's own source packages (`apt-get source`, which needs the deb-src entries
# that tools/setup-debian.sh adds): SDL2, libpng and giflib built as static libraries,
# Highway's headers; zlib is Debian's libz-mingw-w64-dev. They are built once into
# build-windows/deps/ and reused while that folder stays. Arguments go to CMake;
# SMOKEDOTS_WINDOWS_BUILD names another build folder, SMOKEDOTS_JOBS the parallel jobs.
#   tools/build-windows.sh            # the zip
#   tools/build-windows.sh --deps     # only the libraries
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build=$(realpath -m "${SMOKEDOTS_WINDOWS_BUILD:-build-windows}")
jobs=${SMOKEDOTS_JOBS:-$(nproc)}
triplet=x86_64-w64-mingw32
deps=$build/deps
prefix=$deps/prefix
toolchain=$source_dir/cmake/windows-x64-toolchain.cmake

for tool in $triplet-g++-posix $triplet-gcc-posix apt-get dpkg-source cmake ninja zip; do
  if ! command -v "$tool" >/dev/null; then
    echo "build-windows: $tool is missing (see tools/setup-debian.sh)" >&2
    exit 1
  fi
done
if [ ! -e /usr/$triplet/include/zlib.h ]; then
  echo "build-windows: zlib for mingw is missing (libz-mingw-w64-dev; see tools/setup-debian.sh)" >&2
  exit 1
fi

# source_of PACKAGE: unpacks Debian's source package (with Debian's patches) into
# deps/src/ once and prints its folder.
source_of() {
  local package=$1 folder
  mkdir -p "$deps/src/$package"
  folder=$(find -L "$deps/src/$package" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  if [ -z "$folder" ]; then
    (cd "$deps/src/$package" && apt-get source -qq --download-only "$package" >/dev/null 2>&1 &&
      dpkg-source -q -x ./*.dsc >/dev/null 2>&1) || {
      echo "build-windows: apt-get source $package failed: are deb-src entries set up" \
        "(tools/setup-debian.sh)?" >&2
      exit 1
    }
    folder=$(find -L "$deps/src/$package" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  fi
  echo "$folder"
}

# cmake_library PACKAGE OPTIONS...: configures, builds and installs a CMake project into
# the prefix, once.
cmake_library() {
  local package=$1 source
  shift
  [ -e "$deps/$package.done" ] && return 0
  source=$(source_of "$package")
  echo "build-windows: building $package for Windows"
  cmake -S "$source" -B "$deps/build/$package" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DSMOKEDOTS_WINDOWS_DEPS="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$deps/$package.log" 2>&1 &&
    cmake --build "$deps/build/$package" -j "$jobs" >>"$deps/$package.log" 2>&1 &&
    cmake --install "$deps/build/$package" >>"$deps/$package.log" 2>&1 || {
    echo "build-windows: building $package failed; see $deps/$package.log" >&2
    exit 1
  }
  touch "$deps/$package.done"
}

build_libraries() {
  mkdir -p "$prefix/include" "$prefix/lib"
  # SDL2 for the window, with SDL2main; no tests, no shared library.
  cmake_library libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_UNINSTALL=ON
  cmake_library libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF \
    -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON
  # giflib's Makefile also builds its tools and manual pages: its library is eight files.
  if [ ! -e "$deps/giflib.done" ]; then
    local source object objects=()
    source=$(source_of giflib)
    echo "build-windows: building giflib for Windows"
    mkdir -p "$deps/build/giflib"
    for file in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize; do
      object=$deps/build/giflib/$file.o
      $triplet-gcc-posix -O2 -c "$source/$file.c" -o "$object"
      objects+=("$object")
    done
    rm -f "$prefix/lib/libgif.a"
    $triplet-ar rcs "$prefix/lib/libgif.a" "${objects[@]}"
    cp "$source/gif_lib.h" "$prefix/include/"
    touch "$deps/giflib.done"
  fi
  # Highway: the headers only, as for the web build (platform/cpu_targets.cpp holds the
  # run-time part), found through a package file of its own.
  if [ ! -e "$deps/highway.done" ]; then
    local source
    source=$(source_of highway)
    rm -rf "$prefix/include/hwy"
    (cd "$source" && find hwy -name '*.h' ! -path '*/tests/*' -exec install -D -m 644 {} "$prefix/include/{}" \;)
    mkdir -p "$prefix/lib/cmake/hwy"
    cat >"$prefix/lib/cmake/hwy/hwy-config.cmake" <<'CONFIG'
# Highway's headers only, for the Windows build (tools/build-windows.sh).
if(NOT TARGET hwy::hwy)
  get_filename_component(_hwy_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
  add_library(hwy::hwy INTERFACE IMPORTED)
  set_target_properties(hwy::hwy PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_hwy_prefix}/include")
endif()
set(hwy_FOUND TRUE)
CONFIG
    touch "$deps/highway.done"
  fi
}

build_libraries
# GoogleTest for the test programs of -DSMOKEDOTS_TESTS=ON, from Debian's libgtest-dev
# (its sources in /usr/src/googletest).
case " $* " in
  *" -DSMOKEDOTS_TESTS=ON "*)
    if [ ! -e "$deps/googletest.done" ]; then
      mkdir -p "$deps/src/googletest"
      ln -sfn /usr/src/googletest "$deps/src/googletest/googletest"
      cmake_library googletest -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
    fi
    ;;
esac
if [ "${1:-}" = --deps ]; then
  echo "build-windows: the libraries are in $prefix"
  exit 0
fi

# The program.
cmake -S . -B "$build/program" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DSMOKEDOTS_WINDOWS_DEPS="$prefix" \
  -DSMOKEDOTS_TESTS=OFF -DSMOKEDOTS_BENCH=OFF "$@" >/dev/null
cmake --build "$build/program" -j "$jobs"

# The zip: the programs, the bundled scenes, the licence and a README.txt with CR LF
# line ends. Other programs and files the zip carries are listed in the build folder's
# windows-files.txt by the build (cmake/Windows.cmake: smokedots_windows_file()).
version=$(sed -n 's/^project(smokedots VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=smokedots-$version-windows-x64
stage=$build/$name
rm -rf "$stage"
mkdir -p "$stage/scenes"
while IFS= read -r file; do
  [ -n "$file" ] && cp "$file" "$stage/"
done <"$build/program/windows-files.txt"
cp examples/*.scene "$stage/scenes/"
sed 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
sed "s/@VERSION@/$version/g; s/\$/\r/" packaging/windows/README.txt >"$stage/README.txt"
# The text screen's font comes from Debian's console-setup: its notice goes with it.
fonts=/usr/share/doc/console-setup-linux/copyright.fonts.gz
if [ -e "$stage/Uni2-VGA16.psf.gz" ] && [ -e "$fonts" ]; then
  {
    echo "Uni2-VGA16.psf.gz, the font of the text screen, is Debian's console font (console-setup),"
    echo "made from u_vga16.bdf, under these terms:"
    echo
    zcat "$fonts" | awk '/^== u_vga16.bdf/ { on = 1; next } on && /^== / { exit } on'
  } | sed 's/$/\r/' >"$stage/FONT-LICENSE.txt"
fi
rm -f "$build/$name.zip"
(cd "$build" && zip -q -r -X "$name.zip" "$name")

# Further packages of the same files (an installer): each step is run as
#   STEP STAGE_FOLDER BUILD_FOLDER VERSION
# after the zip, and says on standard error what it made. The zip's path stays the last
# line of standard output.
packaging_steps=(tools/build-msi.sh)  # the MSI
for step in "${packaging_steps[@]}"; do
  "$step" "$stage" "$build" "$version" >&2 || {
    echo "build-windows: $step failed" >&2
    exit 1
  }
done
echo "$build/$name.zip"
