# libopenmpt, static, for tracker modules, with the same codecs as the Linux build: zlib, and
# Vorbis-compressed samples through the carried libvorbis; no MP3 samples. Produces
# lib/libopenmpt.a, lib/pkgconfig/libopenmpt.pc.
source_package=libopenmpt
build_packages=()
needs=(zlib libogg libvorbis)

carried_build() { # source folder, install prefix
  cd "$1"
  ./configure --host="$host" --prefix="$2" --enable-static --disable-shared \
    --disable-openmpt123 --disable-examples --disable-tests --disable-doxygen-doc \
    --with-zlib --with-ogg --with-vorbis --with-vorbisfile --without-mpg123 \
    --without-portaudio --without-portaudiocpp --without-pulseaudio --without-sndfile \
    --without-flac --without-sdl2 \
    CFLAGS="$c_flags" CXXFLAGS="$cxx_flags"
  make -j "$CARRIED_JOBS"
  make install
}
