# libsidplayfp, static, for SID tunes, without libgcrypt (the song-length hash it serves is not
# used), without the hardware SID drivers and without its unit tests (any --enable-tests or
# --disable-tests switches them on). Produces lib/libsidplayfp.a,
# lib/pkgconfig/libsidplayfp.pc.
source_package=libsidplayfp
build_packages=()

carried_build() { # source folder, install prefix
  cd "$1"
  ./configure --host="$host" --prefix="$2" --enable-static --disable-shared \
    --without-gcrypt --without-exsid --disable-hardsid --disable-testsuite \
    CFLAGS="$c_flags" CXXFLAGS="$cxx_flags"
  make -j "$CARRIED_JOBS"
  make install
}
