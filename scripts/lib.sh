# Shared by the scripts: install what is missing, then configure and build a preset.
# Sourced, not run.

BRONTAVEL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

BRONTAVEL_PACKAGES=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  libpng-dev zlib1g-dev libjpeg62-turbo-dev libgif-dev
  libsdl2-dev libgtk-3-dev libx11-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev
  libopenmpt-dev libsidplayfp-dev libpixman-1-dev libtomlplusplus-dev
  libgtest-dev libbenchmark-dev
  gcc-mingw-w64-x86-64 binutils-mingw-w64-x86-64
  xvfb xauth xdg-utils
)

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

brontavel_build() {
  local preset=$1
  cmake --preset "$preset" -S "$BRONTAVEL_ROOT" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
}
