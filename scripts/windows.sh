#!/usr/bin/env bash
# Builds the game for 64-bit Windows with Debian's MinGW-w64 cross compiler:
#
#   scripts/windows.sh          build-windows/ambergrove-<version>-win64/:
#                               ambergrove.exe, the DLLs it needs, data/
#   scripts/windows.sh --zip    the same, packed as
#                               build-windows/ambergrove-<version>-win64.zip
#   scripts/windows.sh --stress N [--streams S]
#                               the archive, then every Windows case N
#                               times in a row under Wine, in S runs side
#                               by side (default 1; N is split among them),
#                               and a table of each case's passes and
#                               failures; logs in build/windows-stress/.
#                               Not part of the test command: it is how a
#                               fault that comes now and then is found.
#
# The libraries (Irrlicht, zlib, libpng, libjpeg, OpenAL, ALUT) are built
# from Debian's source packages once into a cache folder outside the
# checkout (scripts/windows/libraries.sh); later runs build only the game.
# The data folder is the one the Linux build generates (build/).
set -u
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$ROOT/scripts/windows/libraries.sh"

usage() { echo "usage: scripts/windows.sh [--zip | --stress N [--streams S]]" >&2; exit 2; }
zip=0
stress=0
streams=1
while [ $# -gt 0 ]; do
  case "$1" in
    --zip) zip=1 ;;
    --stress) stress="${2:-}"; shift ;;
    --streams) streams="${2:-}"; shift ;;
    *) usage ;;
  esac
  shift
done
[[ "$stress" =~ ^[0-9]+$ && "$streams" =~ ^[1-9][0-9]*$ ]] || usage
[ "$stress" -gt 0 ] && zip=1

install_packages "${GAME_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"

# The generated data folder, from the Linux build.
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
cmake --build "$BUILD" --target gamedata -j"$(nproc)" >/dev/null || exit 1

windows_libraries || exit 1

cmake -S "$ROOT" -B "$BUILD_WINDOWS" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$WINDOWS_PREFIX" \
  -DAMBERGROVE_GENERATED_DIR="$BUILD/generated-data" >/dev/null || exit 1
cmake --build "$BUILD_WINDOWS" --target ambergrove -j"$(nproc)" || exit 1

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:[^=]*=//p' "$BUILD_WINDOWS/CMakeCache.txt")"
name="ambergrove-$version-win64"
stage="$BUILD_WINDOWS/$name"

# The DLLs a program or DLL names that are ours or the compiler's (the
# system's own, such as KERNEL32.dll or opengl32.dll, are on every Windows).
dll_folders=("$WINDOWS_PREFIX/bin" "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")"
             /usr/x86_64-w64-mingw32/lib)
copy_needed_dlls() {
  local dll folder
  for dll in $(x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
    [ -f "$stage/$dll" ] && continue
    for folder in "${dll_folders[@]}"; do
      if [ -f "$folder/$dll" ]; then
        cp "$folder/$dll" "$stage/" && copy_needed_dlls "$stage/$dll"
        break
      fi
    done
  done
}

rm -rf "$stage"
mkdir -p "$stage"
cp "$BUILD_WINDOWS/ambergrove.exe" "$stage/"
copy_needed_dlls "$stage/ambergrove.exe"
# The data as an installed game ships it: no progress, no desktop icons.
cp -r "$BUILD/generated-data" "$stage/data"
rm -rf "$stage/data/.complete" "$stage/data/saves.dat" "$stage/data/icons"
# Text files with Windows line ends, so that Notepad shows them as lines:
# the README, and the licences, the fonts' among them since the pictures
# hold letters drawn from them.
to_windows_text() { sed 's/$/\r/' "$1" >"$2"; }
to_windows_text "$ROOT/packaging/windows-readme.txt" "$stage/README.txt"
to_windows_text "$ROOT/LICENSE" "$stage/LICENSE.txt"
to_windows_text "$ROOT/LICENSE.content" "$stage/LICENSE.content.txt"
to_windows_text "$ROOT/LICENSE.fonts" "$stage/LICENSE.fonts.txt"
echo "Windows game: $stage ($(cd "$stage" && ls *.dll | tr '\n' ' '))"

if [ $zip -eq 1 ]; then
  archive="$BUILD_WINDOWS/$name.zip"
  rm -f "$archive"
  (cd "$BUILD_WINDOWS" && zip -q -r -9 "$archive" "$name") || exit 1
  echo "Windows archive: $archive ($(du -h "$archive" | cut -f1))"
fi

[ "$stress" -gt 0 ] || exit 0

# The cases, run again and again: each stream has its own Wine prefix,
# X servers and artifacts, so that streams side by side load the machine
# as a busy one would.
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAMBERGROVE_TESTS=ON >/dev/null || exit 1
cmake --build "$BUILD" --target windows_e2e_test -j"$(nproc)" >/dev/null || exit 1
logs="$BUILD/windows-stress"
rm -rf "$logs"
mkdir -p "$logs"
per_stream=$(((stress + streams - 1) / streams))
echo "Windows cases: $stress runs of each, in $streams stream(s) of $per_stream; logs in $logs"
pids=()
for stream in $(seq 1 "$streams"); do
  AMBERGROVE_E2E_ARTIFACTS="$logs/artifacts-$stream" \
    "$BUILD/tests/windows_e2e_test" --gtest_repeat="$per_stream" >"$logs/stream-$stream.log" 2>&1 </dev/null &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
# One line a case: its passes and its failures.
cat "$logs"/stream-*.log | awk '
  { name = $4; sub(/,$/, "", name) }
  /^\[       OK \] / { passed[name]++; names[name] = 1 }
  /^\[  FAILED  \] .* \([0-9]+ ms\)$/ { failed[name]++; names[name] = 1 }
  END {
    for (name in names) { printf "%-100s %4d passed %4d failed\n", name, passed[name], failed[name]; total += failed[name] }
    exit total > 0
  }' | sort
status=${PIPESTATUS[1]}
if [ "$status" -ne 0 ]; then
  echo "Failures: see the '[  FAILED  ]' lines in $logs/stream-*.log and the artifacts beside them" >&2
  exit 1
fi
echo "Every case passed every run."
