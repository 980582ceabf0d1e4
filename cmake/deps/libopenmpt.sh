# libopenmpt, static, for tracker modules. Vorbis-compressed samples decode through Debian's
# static libvorbis and libogg; MP3-compressed samples are left out (Debian ships no static
# libmpg123). Produces lib/libopenmpt.a, lib/pkgconfig/libopenmpt.pc.
source_package=libopenmpt
dev_package=libopenmpt-dev
build_packages=(make pkg-config zlib1g-dev libvorbis-dev libogg-dev)

carried_build() { # source folder, install prefix
  cd "$1"
  ./configure --prefix="$2" --enable-static --disable-shared --with-pic \
    --disable-openmpt123 --disable-examples --disable-tests --disable-doxygen-doc \
    --with-zlib --with-ogg --with-vorbis --with-vorbisfile --without-mpg123 \
    --without-portaudio --without-portaudiocpp --without-pulseaudio --without-sndfile \
    --without-flac --without-sdl2 \
    CFLAGS="-O2 -ffunction-sections -fdata-sections" \
    CXXFLAGS="-O2 -ffunction-sections -fdata-sections"
  make -j "$CARRIED_JOBS"
  make install
}
