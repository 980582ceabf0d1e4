#!/usr/bin/env bash
# The libraries the players carry inside themselves, built from Debian's own source packages
# by the recipes beside this script (one NAME.sh each). Each build is kept in the user's cache,
# named by its source version and by its recipe, so every clone on the machine shares it and a
# changed recipe or a new Debian version builds afresh.
#   carried.sh [--platform linux|windows|web] packages   the Debian packages the recipes build with
#   carried.sh [--platform ...] build      builds whatever is missing (needs deb-src lines)
#   carried.sh [--platform ...] prefixes   prints NAME=PREFIX per recipe; fails naming the first
#                                          one not built
# Linux recipes are the NAME.sh files named in the list below and build the version of the
# installed -dev package, whose headers the engine compiles against. The recipes of another
# platform are all the NAME.sh files of its folder (windows/, web/); they build the newest
# source version apt knows, and their headers come with the build. A recipe there may name the
# recipes it builds on in needs=(...): those are built first, their prefixes are on
# PKG_CONFIG_PATH and CMAKE_PREFIX_PATH and in carried_prefix_of[NAME], and a change in them
# builds it again. The folder's platform.bash, if any, is read before every recipe of it (the
# compilers of the platform, and the packages they come in as platform_packages=(...)).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
platform=linux
if [ "${1:-}" = --platform ]; then
  platform=${2:-}
  shift 2 || true
fi
case $platform in
  linux)
    store=${XDG_CACHE_HOME:-$HOME/.cache}/brontavel/carried
    recipe_dir=$here
    recipes=(
      sdl2
      ffmpeg
      libopenmpt
      libsidplayfp
    ) ;;
  windows|web)
    store=${XDG_CACHE_HOME:-$HOME/.cache}/brontavel/carried/$platform
    recipe_dir=$here/$platform
    recipes=()
    for file in "$recipe_dir"/*.sh; do
      [ -e "$file" ] && recipes+=("$(basename "$file" .sh)")
    done ;;
  *)
    echo "carried.sh: unknown platform '$platform' (linux, windows or web)" >&2
    exit 2 ;;
esac
platform_file=$recipe_dir/platform.bash
[ "$platform" != linux ] && [ -f "$platform_file" ] || platform_file=
export CARRIED_JOBS=${CARRIED_JOBS:-$(nproc)}
declare -A carried_prefix_of=()

# Reads recipe NAME into this shell (run it in a subshell).
load_recipe() {
  needs=() platform_packages=()
  [ -z "$platform_file" ] || source "$platform_file"
  source "$recipe_dir/$1.sh"
}

# The Debian source version a recipe builds.
recipe_version() {
  if [ "$platform" = linux ]; then
    dpkg-query -W -f='${source:Version}' "$dev_package" 2>/dev/null ||
      { echo "carried.sh: $1 builds against the headers of $dev_package, which is not installed" >&2
        return 1; }
    return 0
  fi
  local version newest=
  for version in $(apt-cache showsrc "$source_package" 2>/dev/null | sed -n 's/^Version: //p'); do
    if [ -z "$newest" ] || dpkg --compare-versions "$version" gt "$newest"; then newest=$version; fi
  done
  [ -n "$newest" ] ||
    { echo "carried.sh: apt knows no source of $source_package for $1 (deb-src lines, apt-get update)" >&2
      return 1; }
  echo "$newest"
}

# Where a recipe's build lives: <source package>_<version>-<hash of the recipe, the platform
# file and the names of the builds it needs>, alike in every cache. Fills carried_prefix_of
# for the recipe and what it needs.
recipe_prefix() {
  local name=$1 version hash need
  [ -z "${carried_prefix_of[$name]:-}" ] || { echo "${carried_prefix_of[$name]}"; return 0; }
  [ -f "$recipe_dir/$name.sh" ] ||
    { echo "carried.sh: there is no recipe $recipe_dir/$name.sh" >&2; return 1; }
  local -a own_needs
  own_needs=($(load_recipe "$name"; echo "${needs[@]}"))
  for need in "${own_needs[@]}"; do
    recipe_prefix "$need" >/dev/null || return 1
  done
  version=$(load_recipe "$name"; recipe_version "$name") || return 1
  hash=$( { cat "$recipe_dir/$name.sh" ${platform_file:+"$platform_file"}
            for need in "${own_needs[@]}"; do echo "${carried_prefix_of[$need]##*/}"; done
          } | sha256sum | cut -c1-12)
  carried_prefix_of[$name]=$store/$(load_recipe "$name"; echo "$source_package")_${version#*:}-$hash
  echo "${carried_prefix_of[$name]}"
}

build_one() {
  local name=$1 prefix work version log need
  recipe_prefix "$name" >/dev/null
  prefix=${carried_prefix_of[$name]}
  [ -f "$prefix/.complete" ] && return 0
  load_recipe "$name"
  for need in "${needs[@]}"; do (build_one "$need") || return 1; done
  version=$(recipe_version "$name")
  local search=
  for need in "${needs[@]}"; do search=${search:+$search:}${carried_prefix_of[$need]}; done
  work="$prefix.work"
  log="$prefix.log"
  rm -rf "$work" "$prefix"
  mkdir -p "$work"
  echo "Building the carried $name for $platform from Debian's $source_package $version (log: $log)"
  local start=$SECONDS
  # The build runs as a plain command, not under an if or ||, so that its own set -e stops it
  # at the first failing step.
  local failed
  set +e
  (
    set -e
    cd "$work"
    apt-get source -qq "$source_package=$version"
    export PKG_CONFIG_PATH=$(for p in ${search//:/ }; do printf '%s:' "$p/lib/pkgconfig"; done)${PKG_CONFIG_PATH:-}
    export CMAKE_PREFIX_PATH=$search
    carried_build "$work/$(find . -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | head -n 1)" "$prefix"
  ) >"$log" 2>&1
  failed=$?
  set -e
  if [ "$failed" != 0 ]; then
    echo "carried.sh: building $name failed; the last lines of $log:" >&2
    tail -n 30 "$log" >&2
    return 1
  fi
  rm -rf "$work"
  touch "$prefix/.complete"
  echo "Built the carried $name for $platform in $((SECONDS - start)) s"
}

case ${1:-} in
  packages)
    for name in "${recipes[@]}"; do (load_recipe "$name"; echo "${platform_packages[@]}" "${build_packages[@]}"); done |
      tr ' ' '\n' | sed '/^$/d' | sort -u | tr '\n' ' '
    echo ;;
  build)
    mkdir -p "$store"
    exec 9>"$store/.lock"
    flock 9
    for name in "${recipes[@]}"; do (build_one "$name"); done ;;
  prefixes)
    for name in "${recipes[@]}"; do
      recipe_prefix "$name" >/dev/null
      prefix=${carried_prefix_of[$name]}
      [ -f "$prefix/.complete" ] ||
        { echo "The carried $name for $platform is not built yet ($prefix): run cmake/deps/carried.sh --platform $platform build, or scripts/test which builds it" >&2
          exit 1; }
      echo "$name=$prefix"
    done ;;
  *)
    echo "usage: carried.sh [--platform linux|windows|web] packages|build|prefixes" >&2
    exit 2 ;;
esac
