# The browser libraries are built with Debian's emscripten, static only. Its sysroot is kept in
# the user's cache (Debian's own cache is read-only and frozen), and its optimiser finds the
# node modules Debian installs.
platform_packages=(emscripten make cmake pkg-config)
export EM_CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/brontavel/emscripten
export EM_FROZEN_CACHE=
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export PKG_CONFIG_LIBDIR=/nonexistent  # only the carried builds, never the system's .pc files
c_flags="-O2"

# Configures and builds a CMake source folder $1 into prefix $2 with extra options.
web_cmake_build() {
  local source=$1 prefix=$2
  shift 2
  emcmake cmake -S "$source" -B "$source/build-web" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_C_FLAGS="$c_flags" \
    -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build "$source/build-web" -j "$CARRIED_JOBS"
  cmake --install "$source/build-web"
}
