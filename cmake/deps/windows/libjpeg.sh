# libjpeg-turbo, static, with the libjpeg 6.2 interface the Linux build uses and the same SIMD
# code, so both decode a JPEG to the same pixels. Produces lib/libjpeg.a, lib/pkgconfig/libjpeg.pc.
source_package=libjpeg-turbo
build_packages=(cmake ninja-build nasm)

carried_build() { # source folder, install prefix
  windows_cmake_build "$1" "$2" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
    -DWITH_SIMD=ON -DCMAKE_ASM_NASM_COMPILER=nasm -DCMAKE_INSTALL_LIBDIR="$2/lib"
}
