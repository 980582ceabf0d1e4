# libogg, static, for the Vorbis samples of libopenmpt. Produces lib/libogg.a, lib/pkgconfig/ogg.pc.
source_package=libogg
build_packages=()

carried_build() { # source folder, install prefix
  cd "$1"
  ./configure --host="$host" --prefix="$2" --enable-static --disable-shared CFLAGS="$c_flags"
  make -j "$CARRIED_JOBS" -C src
  make -C src install
  make -C include install
  make install-pkgconfigDATA
}
