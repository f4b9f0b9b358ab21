# Shared by play.sh and test.sh: installs the Debian packages the game and
# its tests need, then configures and builds everything in build/.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build"
# The checking build: clang with AddressSanitizer, UndefinedBehaviorSanitizer
# and the libFuzzer targets.
BUILD_ASAN="$ROOT/build-asan"
FUZZ_TARGETS=(xml settings level saves font mesh jpeg picture)

PACKAGES=(
  build-essential cmake pkg-config
  libirrlicht-dev libopenal-dev libalut-dev libfreetype-dev libx11-dev libgl-dev
  fonts-dejavu-core fonts-dejavu-extra
  libgtest-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick libgl1-mesa-dri
  clang libclang-rt-14-dev valgrind
)

install_packages() {
  local missing=()
  for package in "${PACKAGES[@]}"; do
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
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
  cmake --build "$BUILD" -j"$(nproc)" || exit 1
}

# Configures and builds the checking build in build-asan/; with target
# names, only those (and what they need).
build_checked() {
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD_ASAN" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAMBERGROVE_FUZZ=ON >/dev/null || exit 1
  local targets=()
  for target in "$@"; do targets+=(--target "$target"); done
  cmake --build "$BUILD_ASAN" -j"$(nproc)" "${targets[@]}" || exit 1
}

# Starts Xvfb on a free display; sets XVFB_PID and DISPLAY.
start_xvfb() {
  local fifo
  fifo="$(mktemp -u)"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  local number
  read -r -t 20 number <"$fifo"
  rm -f "$fifo"
  [ -n "$number" ] || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$number"
}
