#!/usr/bin/env bash
# Builds the program that links every carried Windows library (carried_libraries.cpp) into
# BUILD_FOLDER, runs it under Wine in a Wine prefix of its own and checks its imports.
# Exits 77 (skipped) when mingw-w64 or Wine is missing, except in CI, where that fails.
#   check.sh BUILD_FOLDER
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$1

# Debian's wine64 package keeps its programs in /usr/lib/wine; the wine package links them
# into the path.
wine=$(command -v wine64 || ls /usr/lib/wine/wine64 2>/dev/null || true)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null || [ -z "$wine" ]; then
  echo "The Windows libraries check needs g++-mingw-w64-x86-64-posix and wine64 (scripts/test installs them)" >&2
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" -j 2
program=$build/carried-libraries.exe

prefix=$(mktemp -d)
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$prefix"' EXIT
# No display is needed: SDL runs on its dummy drivers, and Wine sets up its prefix without
# the .NET and HTML engines it would offer to install.
export WINEPREFIX=$prefix
env -u DISPLAY -u WAYLAND_DISPLAY WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all \
  "$wine" "$program"
# Wine's server writes the prefix's registry when it stops: wait for it before the prefix goes.
"$wineserver" -w
"$here/imports.sh" "$program"
