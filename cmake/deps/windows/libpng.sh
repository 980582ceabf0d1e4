# libpng, static, on the carried zlib. Produces lib/libpng16.a (and libpng.a),
# lib/pkgconfig/libpng.pc.
source_package=libpng1.6
build_packages=()
needs=(zlib)

carried_build() { # source folder, install prefix
  cd "$1"
  ./configure --host="$host" --prefix="$2" --enable-static --disable-shared \
    --disable-tools CFLAGS="$c_flags" \
    CPPFLAGS="-I${carried_prefix_of[zlib]}/include" LDFLAGS="-L${carried_prefix_of[zlib]}/lib"
  make -j "$CARRIED_JOBS"
  make install
}
