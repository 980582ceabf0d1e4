# libopenmpt for the browser, static, against the browser zlib. Vorbis- and MP3-compressed
# samples are left out. Produces lib/libopenmpt.a.
source_package=libopenmpt
build_packages=()
needs=(zlib)

# --host only makes configure cross compile: it cannot run what emcc builds.
carried_build() { # source folder, install prefix
  local zlib=${carried_prefix_of[zlib]}
  cd "$1"
  emconfigure ./configure --host=wasm32-unknown-none --prefix="$2" --enable-static \
    --disable-shared --disable-openmpt123 --disable-examples --disable-tests \
    --disable-doxygen-doc --with-zlib --without-ogg --without-vorbis --without-vorbisfile \
    --without-mpg123 --without-portaudio --without-portaudiocpp --without-pulseaudio \
    --without-sndfile --without-flac --without-sdl2 \
    ZLIB_CFLAGS="-I$zlib/include" ZLIB_LIBS="$zlib/lib/libz.a" \
    CFLAGS="$c_flags" CXXFLAGS="$c_flags"
  emmake make -j "$CARRIED_JOBS"
  emmake make install
}
