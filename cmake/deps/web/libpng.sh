# libpng for the browser, static, against the browser zlib. Produces lib/libpng16.a.
source_package=libpng1.6
build_packages=()
needs=(zlib)

carried_build() { # source folder, install prefix
  local zlib=${carried_prefix_of[zlib]}
  web_cmake_build "$1" "$2" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
    -DZLIB_INCLUDE_DIR="$zlib/include" -DZLIB_LIBRARY="$zlib/lib/libz.a"
}
