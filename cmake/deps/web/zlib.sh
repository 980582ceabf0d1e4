# zlib for the browser, static, for libpng, libopenmpt and the engine. Produces lib/libz.a.
source_package=zlib
build_packages=()

carried_build() { # source folder, install prefix
  cd "$1"
  CFLAGS="$c_flags" emconfigure ./configure --static --prefix="$2"
  emmake make -j "$CARRIED_JOBS" libz.a
  emmake make install
}
