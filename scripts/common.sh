# Shared by play.sh and test.sh: installs the Debian packages the game (and,
# for the tests, everything else) needs, then configures and builds in build/.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build"
# The checking build: clang with AddressSanitizer, UndefinedBehaviorSanitizer
# and the libFuzzer targets.
BUILD_ASAN="$ROOT/build-asan"
# The game cross-compiled for Windows (scripts/windows.sh).
BUILD_WINDOWS="$ROOT/build-windows"
FUZZ_TARGETS=(xml settings level saves font mesh jpeg picture)

# What building the game and its data needs, and what play.sh uses to show
# the first screen on a machine without a display.
GAME_PACKAGES=(
  build-essential cmake pkg-config
  libirrlicht-dev libopenal-dev libalut-dev libfreetype-dev libx11-dev libgl-dev
  fonts-dejavu-core fonts-dejavu-extra
  xvfb xauth xdotool imagemagick libgl1-mesa-dri
)
# What the tests, the checking build, the benchmarks and the Debian package
# need on top: GoogleTest with GoogleMock, Google Benchmark, clang with the
# sanitizer and fuzzer runtimes, valgrind, clang-tidy and clang-format,
# dpkg-shlibdeps (dpkg-dev) and file, which CPack asks for the package's
# library dependencies, lintian, which checks the package as Debian would,
# appstreamcli (appstream) and desktop-file-validate (desktop-file-utils),
# which check the software centre's metadata and the desktop entry, and
# gnuplot (without X) for the benchmark's frame-time plot.
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev gnuplot-nox
  clang libclang-rt-14-dev valgrind clang-tidy clang-format
  dpkg-dev file lintian appstream desktop-file-utils
)

# The Windows build and its tests under Wine: the MinGW-w64 cross compiler,
# apt-get source's unpacker, Wine, and zip for the release archive.
WINDOWS_PACKAGES=(
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix
  dpkg-dev xz-utils bzip2
  wine wine64 zip unzip
)

# Installs the packages named (default: the game's and the tests').
install_packages() {
  local wanted=("$@")
  [ ${#wanted[@]} -gt 0 ] || wanted=("${GAME_PACKAGES[@]}" "${TEST_PACKAGES[@]}")
  local missing=()
  for package in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null >/dev/null || {
      echo "apt-get install failed" >&2
      exit 1
    }
  else
    echo "Missing Debian packages. Install them with:"
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
}

build_everything() {
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAMBERGROVE_TESTS=ON -DAMBERGROVE_WERROR=ON >/dev/null || exit 1
  cmake --build "$BUILD" -j"$(nproc)" || exit 1
}

# Only the game and its data folder: what a player needs, so that nothing
# the tests or the tools need can stand between a newcomer and the game.
build_game() {
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
  cmake --build "$BUILD" -j"$(nproc)" --target ambergrove gamedata || exit 1
}

# Configures and builds the checking build in build-asan/; with target
# names, only those (and what they need).
build_checked() {
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD_ASAN" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAMBERGROVE_FUZZ=ON \
    -DAMBERGROVE_TESTS=ON -DAMBERGROVE_WERROR=ON >/dev/null || exit 1
  local targets=()
  for target in "$@"; do targets+=(--target "$target"); done
  cmake --build "$BUILD_ASAN" -j"$(nproc)" "${targets[@]}" || exit 1
}

# Starts Xvfb on a free display; sets XVFB_PID and DISPLAY. A busy machine
# can take many seconds to bring a server up.
start_xvfb() {
  local fifo log
  fifo="$(mktemp -u)"
  log="$(mktemp)"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$fifo" >/dev/null 2>"$log" &
  XVFB_PID=$!
  local number
  read -r -t 60 number <"$fifo"
  rm -f "$fifo"
  if [ -z "$number" ]; then
    echo "Xvfb did not start within 60 s; it printed:" >&2
    cat "$log" >&2
    rm -f "$log"
    exit 1
  fi
  rm -f "$log"
  export DISPLAY=":$number"
}

# Stops the Xvfb of start_xvfb and waits until it has gone, so that nothing
# it holds open (the devices of a chroot, a display number) outlives the script.
stop_xvfb() {
  [ -n "${XVFB_PID:-}" ] || return 0
  kill "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=
}
