# giflib for the browser, static: its library sources only (its Makefile also builds the
# utilities and the documentation). Produces lib/libgif.a, include/gif_lib.h.
source_package=giflib
build_packages=()

carried_build() { # source folder, install prefix
  cd "$1"
  local sources=(dgif_lib.c egif_lib.c gifalloc.c gif_err.c gif_font.c gif_hash.c
                 openbsd-reallocarray.c quantize.c)
  emcc $c_flags -c "${sources[@]}"
  mkdir -p "$2/lib" "$2/include"
  emar rcs "$2/lib/libgif.a" "${sources[@]/%.c/.o}"
  cp gif_lib.h "$2/include/"
}
