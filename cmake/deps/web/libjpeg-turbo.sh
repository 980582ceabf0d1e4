# libjpeg-turbo for the browser, static, without its x86 SIMD code. Produces lib/libjpeg.a.
# The type sizes of wasm32 are given: CMake's probe of them fails under emscripten. Its own
# install rules take a relative library folder as one inside the build.
source_package=libjpeg-turbo
build_packages=()

carried_build() { # source folder, install prefix
  web_cmake_build "$1" "$2" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
    -DWITH_TURBOJPEG=OFF \
    -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4 \
    -DCMAKE_INSTALL_LIBDIR="$2/lib"
}
