#!/usr/bin/env bash
# The libraries the players carry inside themselves, built from Debian's own source packages
# by the recipes beside this script (one NAME.sh each). Each build is kept in the user's cache,
# named by its source version and by its recipe, so every clone on the machine shares it and a
# changed recipe or a new Debian version builds afresh.
#   carried.sh packages   the Debian packages the recipes build with
#   carried.sh build      builds whatever is missing (needs a deb-src line for apt-get source)
#   carried.sh prefixes   prints NAME=PREFIX per recipe; fails naming the first one not built
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
store=${XDG_CACHE_HOME:-$HOME/.cache}/brontavel/carried
recipes=(sdl2 ffmpeg libopenmpt libsidplayfp)
export CARRIED_JOBS=${CARRIED_JOBS:-$(nproc)}

# Where a recipe's build lives: <source package>_<version>-<recipe hash>.
recipe_prefix() {
  local version hash
  version=$(dpkg-query -W -f='${source:Version}' "$dev_package" 2>/dev/null) ||
    { echo "carried.sh: $1 builds against the headers of $dev_package, which is not installed" >&2
      return 1; }
  hash=$(sha256sum "$here/$1.sh" | cut -c1-12)
  echo "$store/${source_package}_${version#*:}-$hash"
}

build_one() {
  local name=$1 prefix work version log
  prefix=$(recipe_prefix "$name")
  [ -f "$prefix/.complete" ] && return 0
  version=$(dpkg-query -W -f='${source:Version}' "$dev_package")
  work="$prefix.work"
  log="$prefix.log"
  rm -rf "$work" "$prefix"
  mkdir -p "$work"
  echo "Building the carried $name from Debian's $source_package $version (log: $log)"
  local start=$SECONDS
  if ! (cd "$work" && apt-get source -qq "$source_package=$version" &&
        carried_build "$work/$(find . -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | head -n 1)" \
                      "$prefix") >"$log" 2>&1; then
    echo "carried.sh: building $name failed; the last lines of $log:" >&2
    tail -n 30 "$log" >&2
    return 1
  fi
  rm -rf "$work"
  touch "$prefix/.complete"
  echo "Built the carried $name in $((SECONDS - start)) s"
}

case ${1:-} in
  packages)
    for name in "${recipes[@]}"; do (source "$here/$name.sh"; echo "${build_packages[@]}"); done |
      tr ' ' '\n' | sort -u | tr '\n' ' '
    echo ;;
  build)
    mkdir -p "$store"
    exec 9>"$store/.lock"
    flock 9
    for name in "${recipes[@]}"; do (source "$here/$name.sh"; build_one "$name"); done ;;
  prefixes)
    for name in "${recipes[@]}"; do
      prefix=$(source "$here/$name.sh"; recipe_prefix "$name")
      [ -f "$prefix/.complete" ] ||
        { echo "The carried $name is not built yet ($prefix): run cmake/deps/carried.sh build, or scripts/test which builds it" >&2
          exit 1; }
      echo "$name=$prefix"
    done ;;
  *)
    echo "usage: carried.sh packages|build|prefixes" >&2
    exit 2 ;;
esac
