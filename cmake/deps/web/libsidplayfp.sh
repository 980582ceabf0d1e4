# libsidplayfp for the browser, static, with its own reSID emulation only: no hardware SID
# builders, and tunes are not hashed (no libgcrypt). Produces lib/libsidplayfp.a.
source_package=libsidplayfp
build_packages=()

# --host only makes configure cross compile: it cannot run what emcc builds.
carried_build() { # source folder, install prefix
  cd "$1"
  emconfigure ./configure --host=wasm32-unknown-none --prefix="$2" --enable-static \
    --disable-shared --without-gcrypt --without-exsid --disable-hardsid --without-usbsid \
    CFLAGS="$c_flags" CXXFLAGS="$c_flags"
  emmake make -j "$CARRIED_JOBS"
  emmake make install
}
