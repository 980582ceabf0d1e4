# libsidplayfp, static, for SID tunes. Built without libgcrypt: the tune hash it would take
# from there (for song-length databases, which the player does not read) comes from the
# library's own MD5. No hardware SID devices. Produces lib/libsidplayfp.a,
# lib/pkgconfig/libsidplayfp.pc.
source_package=libsidplayfp
dev_package=libsidplayfp-dev
build_packages=(make pkg-config)

carried_build() { # source folder, install prefix
  cd "$1"
  ./configure --prefix="$2" --enable-static --disable-shared --with-pic \
    --without-gcrypt --without-exsid --disable-hardsid \
    CFLAGS="-O2 -ffunction-sections -fdata-sections" \
    CXXFLAGS="-O2 -ffunction-sections -fdata-sections"
  make -j "$CARRIED_JOBS"
  make install
}
