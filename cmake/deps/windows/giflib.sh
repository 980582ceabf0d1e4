# giflib, static: only the library, not its programs. Produces lib/libgif.a, include/gif_lib.h.
source_package=giflib
build_packages=()

carried_build() { # source folder, install prefix
  cd "$1"
  make -j "$CARRIED_JOBS" CC="$CC" AR="$AR" CFLAGS="-std=gnu99 -Wall $c_flags" libgif.a
  install -D -m 644 libgif.a "$2/lib/libgif.a"
  install -D -m 644 gif_lib.h "$2/include/gif_lib.h"
}
