# Shared by the scripts: install what is missing, then configure and build a preset.
# Sourced, not run.

BRONTAVEL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

BRONTAVEL_PACKAGES=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  libpng-dev zlib1g-dev libjpeg62-turbo-dev libgif-dev
  libsdl2-dev libgtk-3-dev libx11-dev libxext-dev libwayland-dev libasound2-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  libopenmpt-dev libsidplayfp-dev libpixman-1-dev libtomlplusplus-dev
  libgtest-dev libbenchmark-dev
  gcc-mingw-w64-x86-64 binutils-mingw-w64-x86-64
  xvfb xauth xdg-utils weston
  man-db dpkg-dev debootstrap lintian
  libcpp-httplib-dev nlohmann-json3-dev chromium chromium-driver python3-selenium
)
# What the carried libraries are built with (cmake/deps/), for Linux and for Windows, and the
# Wine the Windows programs are tried in.
read -r -a carried_packages <<<"$("$BRONTAVEL_ROOT/cmake/deps/carried.sh" packages)"
BRONTAVEL_PACKAGES+=("${carried_packages[@]}")
read -r -a carried_packages <<<"$("$BRONTAVEL_ROOT/cmake/deps/carried.sh" --platform windows packages)"
BRONTAVEL_PACKAGES+=("${carried_packages[@]}" wine64 wine)
# And the web page's (cmake/deps/web/), with Debian's emscripten.
read -r -a carried_packages <<<"$("$BRONTAVEL_ROOT/cmake/deps/carried.sh" --platform web packages)"
BRONTAVEL_PACKAGES+=(emscripten "${carried_packages[@]}")

brontavel_install_missing() {
  local missing=()
  for package in "${BRONTAVEL_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# apt-get source needs deb-src lines: the same registries as the binary packages.
brontavel_add_source_lines() {
  grep -rqsE '^(Types: *deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/ &&
    return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Adding deb-src lines for the carried libraries' sources"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: *deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $sudo tee /etc/apt/sources.list.d/brontavel-src.sources >/dev/null
  else
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      $sudo tee /etc/apt/sources.list.d/brontavel-src.list >/dev/null
  fi
  $sudo apt-get update -qq
}

# The static libraries the players carry, built once per version into the user's cache;
# --platform windows: the Windows programs'; --platform web: the web page's.
brontavel_build_carried() {
  "$BRONTAVEL_ROOT/cmake/deps/carried.sh" "$@" prefixes >/dev/null 2>&1 && return 0
  brontavel_add_source_lines
  "$BRONTAVEL_ROOT/cmake/deps/carried.sh" "$@" build
}

brontavel_build() {
  local preset=$1
  brontavel_build_carried
  brontavel_build_carried --platform windows  # a test links them into a Windows program
  [ "$preset" != web ] || brontavel_build_carried --platform web
  cmake --preset "$preset" -S "$BRONTAVEL_ROOT" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
}

# Builds only the given targets of a preset with one line of progress; the build's own
# output goes to a log that is named when the build fails.
brontavel_build_quietly() {
  local preset=$1
  shift
  local log="$BRONTAVEL_ROOT/build/$preset-build.log"
  mkdir -p "$BRONTAVEL_ROOT/build"
  brontavel_build_carried
  if ! cmake --preset "$preset" -S "$BRONTAVEL_ROOT" >"$log" 2>&1; then
    echo "Configuring failed; the log is $log" >&2
    tail -n 20 "$log" >&2
    return 1
  fi
  local status_file="$log.status"
  { local s=0; cmake --build --preset "$preset" -j "$(nproc)" --target "$@" 2>&1 || s=$?
    echo "$s" >"$status_file"; } | tee -a "$log" |
    while IFS= read -r line; do
      # The step counter is redrawn in place only on a terminal; a log gets the last line only.
      if [ -t 1 ] && [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
        printf '\rBuilding %s: %s of %s steps' "$preset" "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
      fi
    done
  local status
  status=$(cat "$status_file")
  rm -f "$status_file"
  [ -t 1 ] && printf '\r\033[K'
  if [ "$status" -ne 0 ]; then
    echo "Building failed; the log is $log" >&2
    grep -E 'error|FAILED' "$log" | head -n 20 >&2
    return 1
  fi
  echo "Built ${*} ($preset)"
}
