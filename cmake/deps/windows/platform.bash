# The Windows libraries are cross-built with Debian's mingw-w64 in its posix thread model,
# static only, without unwind tables for the C code (C++ exceptions never pass through it).
# Functions get sections of their own, so that what a program does not call falls away when it
# links, but data does not: GCC for PE puts a zero-filled variable of its own section in .data$,
# written out in full into the .exe, where without it the variable stays in .bss (the tables
# that fill in at run time, hundreds of kilobytes of them, cost the file nothing).
host=x86_64-w64-mingw32
toolchain=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../toolchains" && pwd)/mingw-w64-x86_64.cmake
platform_packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  make pkg-config)
export CC=$host-gcc-posix CXX=$host-g++-posix AR=$host-ar RANLIB=$host-ranlib \
  STRIP=$host-strip WINDRES=$host-windres RC=$host-windres
export PKG_CONFIG_LIBDIR=/nonexistent  # only the carried builds, never the system's .pc files
c_flags="-O2 -ffunction-sections -fno-asynchronous-unwind-tables"
cxx_flags="-O2 -ffunction-sections"

# Configures and builds a CMake source folder $1 into prefix $2 with extra options, in the
# build type $cmake_build_type (Release unless the recipe says).
windows_cmake_build() {
  local source=$1 prefix=$2
  shift 2
  cmake -S "$source" -B "$source/build-windows" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE="${cmake_build_type:-Release}" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_C_FLAGS="$c_flags" -DCMAKE_CXX_FLAGS="$cxx_flags" -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build "$source/build-windows" -j "$CARRIED_JOBS"
  cmake --install "$source/build-windows"
}
