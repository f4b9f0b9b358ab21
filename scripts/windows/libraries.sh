# Sourced by scripts/windows.sh: builds the libraries the Windows game
# needs with the MinGW-w64 cross compiler, from Debian's source packages of
# the versions the Linux build uses, into a cache folder outside the
# checkout. The folder is named after those versions and after this recipe
# (this folder and the toolchain file), so a later run finds it and builds
# only the game; a change to either gives a new folder.
#
#   windows_libraries   sets WINDOWS_PREFIX (bin/ lib/ include/), building
#                       it first when the cache has none for this key
#
# AMBERGROVE_WINDOWS_CACHE chooses the cache folder; otherwise it is
# /var/cache/ambergrove-windows for root and $XDG_CACHE_HOME (or ~/.cache)
# /ambergrove-windows for others.

WINDOWS_RECIPES="$ROOT/scripts/windows"
WINDOWS_TOOLCHAIN="$ROOT/cmake/mingw-w64-x86_64.cmake"

# Source package and the Linux library package (what the Linux game runs
# with) whose version it follows, in build order (each may use the ones
# before it).
WINDOWS_SOURCES=(
  zlib:zlib1g
  libpng1.6:libpng16-16
  libjpeg-turbo:libjpeg62-turbo
  irrlicht:libirrlicht1.8
  openal-soft:libopenal1
  freealut:libalut0
)

windows_cache_root() {
  if [ -n "${AMBERGROVE_WINDOWS_CACHE:-}" ]; then echo "$AMBERGROVE_WINDOWS_CACHE"
  elif [ "$(id -u)" -eq 0 ]; then echo /var/cache/ambergrove-windows
  else echo "${XDG_CACHE_HOME:-$HOME/.cache}/ambergrove-windows"
  fi
}

# "name version" of the source of each Linux package, one a line.
linux_source_versions() {
  local entry
  for entry in "${WINDOWS_SOURCES[@]}"; do
    dpkg-query -W -f='${source:Package} ${source:Version}\n' "${entry#*:}" 2>/dev/null ||
      { echo "windows: ${entry#*:} is not installed" >&2; return 1; }
  done
}

windows_cache_key() {
  local versions
  versions="$(linux_source_versions)" || return 1
  {
    echo "$versions"
    x86_64-w64-mingw32-gcc-posix -dumpversion
    (cd "$ROOT" && find scripts/windows cmake/mingw-w64-x86_64.cmake -type f | LC_ALL=C sort | xargs sha256sum)
  } | sha256sum | cut -c1-16
}

# apt-get source needs a deb-src line for the release the machine runs;
# made from its own deb lines (either form of apt's sources) when missing.
ensure_deb_src() {
  apt-cache showsrc zlib 2>/dev/null | grep -q '^Package:' && return 0
  [ "$(id -u)" -eq 0 ] || {
    echo "windows: apt has no deb-src entry; add one for this Debian release (as root: scripts/windows.sh does it)" >&2
    return 1
  }
  local added=0
  if ls /etc/apt/sources.list.d/*.sources >/dev/null 2>&1; then
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb/ && /(^|\n)URIs:[^\n]*debian/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' \
      /etc/apt/sources.list.d/*.sources >/etc/apt/sources.list.d/ambergrove-deb-src.sources
    [ -s /etc/apt/sources.list.d/ambergrove-deb-src.sources ] && added=1
  fi
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list | grep debian \
      >/etc/apt/sources.list.d/ambergrove-deb-src.list && added=1
    [ -s /etc/apt/sources.list.d/ambergrove-deb-src.list ] || rm -f /etc/apt/sources.list.d/ambergrove-deb-src.list
  fi
  [ $added -eq 1 ] || { echo "windows: no Debian deb line to make a deb-src line from" >&2; return 1; }
  echo "windows: added deb-src entries for this release; updating apt's lists"
  apt-get update -qq || return 1
}

# The release after this one, for a source the registry no longer serves.
next_release() {
  case "$(. /etc/os-release && echo "$VERSION_CODENAME")" in
    bullseye) echo bookworm ;;
    bookworm) echo trixie ;;
    trixie) echo forky ;;
  esac
}

# Unpacks one source package version into $2: with Debian's patches when
# the registry serves every file, else the upstream tarball alone. Extra
# apt options (another release's lists) follow. False when neither came.
unpack_source() {
  local spec=$1 dest=$2
  shift 2
  local download
  download="$(mktemp -d)"
  (cd "$download" && apt-get "$@" source --download-only -qq "$spec" >/dev/null 2>&1)
  local dsc orig
  dsc="$(ls "$download"/*.dsc 2>/dev/null | head -n 1)"
  orig="$(ls "$download"/*.orig.tar.* 2>/dev/null | grep -v '\.asc$' | head -n 1)"
  rm -rf "$dest"
  if [ -n "$dsc" ] && dpkg-source -x "$dsc" "$dest" >/dev/null 2>&1; then
    echo "debian"
  elif [ -n "$orig" ]; then
    mkdir -p "$dest" && tar -xf "$orig" -C "$dest" --strip-components=1 && echo "upstream"
  fi
  rm -rf "$download"
  [ -d "$dest" ]
}

# Fetches source $1 at Debian version $2 into $3 and appends what it used to
# $VERSIONS_FILE. Tries that version, then the release's other versions of
# the same upstream release, then the next release's newest.
fetch_source() {
  local name=$1 version=$2 dest=$3 upstream candidate form
  upstream="${version#*:}"
  upstream="${upstream%-*}"
  local candidates=("$version")
  while read -r candidate; do
    [ "$candidate" = "$version" ] && continue
    case "${candidate#*:}" in "$upstream"-*) candidates+=("$candidate") ;; esac
  done < <(apt-cache showsrc "$name" 2>/dev/null | sed -n "s/^Version: //p")
  for candidate in "${candidates[@]}"; do
    if form="$(unpack_source "$name=$candidate" "$dest")"; then
      echo "$name $candidate ($form)" >>"$VERSIONS_FILE"
      [ "$candidate" = "$version" ] || echo "windows: $name $version is not served; built $candidate instead"
      return 0
    fi
  done
  local next lists
  next="$(next_release)"
  [ -n "$next" ] || return 1
  lists="$WORK/apt-$next"
  if [ ! -d "$lists" ]; then
    mkdir -p "$lists/lists/partial"
    local uri
    uri="$( (sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/*.sources 2>/dev/null;
             sed -n 's/^[[:space:]]*deb[[:space:]]\+\(\[[^]]*\][[:space:]]*\)\?\([^[:space:]]*\).*/\2/p' /etc/apt/sources.list 2>/dev/null) |
            grep '/debian/\?$' | head -n 1)"
    echo "deb-src ${uri:-http://deb.debian.org/debian} $next main" >"$lists/sources.list"
  fi
  local options=(-o "Dir::Etc::sourcelist=$lists/sources.list" -o "Dir::Etc::sourceparts=-"
                 -o "Dir::State::Lists=$lists/lists")
  [ -f "$lists/updated" ] || { apt-get "${options[@]}" update -qq >/dev/null 2>&1 && touch "$lists/updated"; }
  if form="$(unpack_source "$name" "$dest" "${options[@]}")"; then
    candidate="$(apt-cache "${options[@]}" showsrc "$name" 2>/dev/null | sed -n 's/^Version: //p' | head -n 1)"
    echo "$name $candidate ($form, from $next: this release's source is not served)" >>"$VERSIONS_FILE"
    echo "windows: $name $version is not served; built $next's $candidate instead"
    return 0
  fi
  echo "windows: cannot fetch the source of $name" >&2
  return 1
}

# Configures, builds and installs one CMake project into the prefix.
cross_cmake() {
  local source=$1 build=$2
  shift 2
  cmake -S "$source" -B "$build" -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$WINDOWS_TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" "$@" >"$build.log" 2>&1 &&
    cmake --build "$build" -j"$(nproc)" >>"$build.log" 2>&1 &&
    cmake --install "$build" >>"$build.log" 2>&1 ||
    { echo "windows: building $(basename "$build") failed; the end of $build.log:" >&2; tail -n 30 "$build.log" >&2; return 1; }
}

build_zlib() {
  # Only the static library: the engine takes it in, no DLL of its own.
  local build="$WORK/zlib"
  cmake -S "$1" -B "$build" -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$WINDOWS_TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release >"$build.log" 2>&1 &&
    cmake --build "$build" --target zlibstatic -j"$(nproc)" >>"$build.log" 2>&1 ||
    { echo "windows: building zlib failed; the end of $build.log:" >&2; tail -n 30 "$build.log" >&2; return 1; }
  mkdir -p "$PREFIX/lib" "$PREFIX/include"
  cp "$build/libzlibstatic.a" "$PREFIX/lib/libz.a" && cp "$1/zlib.h" "$build/zconf.h" "$PREFIX/include/"
}

build_libpng1.6() {
  cross_cmake "$1" "$WORK/libpng" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include"
}

build_libjpeg-turbo() {
  # No SIMD: that needs an assembler the game's packages do not bring, and
  # the game decodes only a few small pictures.
  cross_cmake "$1" "$WORK/libjpeg" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
}

build_irrlicht() {
  cross_cmake "$WINDOWS_RECIPES/irrlicht" "$WORK/irrlicht" -DIRRLICHT_SOURCE_DIR="$1" \
    -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include"
}

build_openal-soft() {
  cross_cmake "$1" "$WORK/openal" -DALSOFT_UTILS=OFF -DALSOFT_EXAMPLES=OFF -DALSOFT_TESTS=OFF \
    -DALSOFT_INSTALL_CONFIG=OFF -DALSOFT_INSTALL_HRTF_DATA=OFF -DALSOFT_INSTALL_AMBDEC_PRESETS=OFF \
    -DALSOFT_EAX=OFF
}

build_freealut() {
  cross_cmake "$WINDOWS_RECIPES/freealut" "$WORK/freealut" -DFREEALUT_SOURCE_DIR="$1"
}

windows_libraries() {
  local root key
  root="$(windows_cache_root)"
  key="$(windows_cache_key)" || return 1
  WINDOWS_PREFIX="$root/$key"
  [ -f "$WINDOWS_PREFIX/.complete" ] && return 0

  mkdir -p "$root" || return 1
  # One build at a time; a second run waits and then finds it done.
  exec 9>"$root/.lock"
  flock 9
  if [ -f "$WINDOWS_PREFIX/.complete" ]; then exec 9>&-; return 0; fi
  # Under the lock, any half-built folder is what an interrupted run left.
  rm -rf "$root"/*.partial "$root"/work-*
  echo "windows: building the Windows libraries once into $WINDOWS_PREFIX (this takes a while)"
  local started=$SECONDS
  ensure_deb_src || return 1
  PREFIX="$WINDOWS_PREFIX.partial"
  WORK="$root/work-$key"
  VERSIONS_FILE="$PREFIX/versions.txt"
  rm -rf "$PREFIX" "$WORK"
  mkdir -p "$PREFIX" "$WORK"
  # Nothing of the Linux system's pkg-config files may reach a cross build.
  export PKG_CONFIG_LIBDIR="$PREFIX/lib/pkgconfig"
  local sources source name version
  mapfile -t sources < <(linux_source_versions) || return 1
  [ ${#sources[@]} -eq ${#WINDOWS_SOURCES[@]} ] || return 1
  for source in "${sources[@]}"; do
    read -r name version <<<"$source"
    # Nothing in a build may take the script's own input.
    fetch_source "$name" "$version" "$WORK/$name-src" </dev/null || return 1
    echo "windows: building $name"
    "build_$name" "$WORK/$name-src" </dev/null || return 1
  done
  unset PKG_CONFIG_LIBDIR
  touch "$PREFIX/.complete"
  mv "$PREFIX" "$WINDOWS_PREFIX" && rm -rf "$WORK"
  exec 9>&-
  echo "windows: libraries built in $((SECONDS - started)) s:"
  sed 's/^/  /' "$WINDOWS_PREFIX/versions.txt"
}
