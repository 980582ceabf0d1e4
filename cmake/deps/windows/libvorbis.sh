# libvorbis and vorbisfile, static, on the carried libogg, for the Vorbis samples of
# libopenmpt. Produces lib/libvorbis.a, libvorbisfile.a and their pkgconfig files.
source_package=libvorbis
build_packages=()
needs=(libogg)

carried_build() { # source folder, install prefix
  cd "$1"
  ./configure --host="$host" --prefix="$2" --enable-static --disable-shared --disable-docs \
    --disable-examples --disable-oggtest CFLAGS="$c_flags" \
    --with-ogg="${carried_prefix_of[libogg]}"
  make -j "$CARRIED_JOBS" -C lib
  make -C lib install
  make -C include install
  make install-pkgconfigDATA
}
