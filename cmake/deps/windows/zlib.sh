# zlib, static, for libpng and libopenmpt. Produces lib/libz.a, lib/pkgconfig/zlib.pc.
source_package=zlib
build_packages=()

carried_build() { # source folder, install prefix
  cd "$1"
  CHOST=$host CFLAGS="$c_flags" ./configure --static --prefix="$2"
  make -j "$CARRIED_JOBS" libz.a
  make install
}
