#!/usr/bin/env bash
# Builds everything (warnings as errors) and runs every test: the layout
# check and clang-tidy (scripts/tidy.sh), unit tests, then the end-to-end
# tests that drive the real game under their own Xvfb, then the game built
# for Windows (scripts/windows.sh --zip) under Wine; then the checking
# build (clang with AddressSanitizer, UndefinedBehaviorSanitizer and the leak
# checker, in build-asan/) runs the unit tests again, and each fuzz target
# runs for FUZZ_SECONDS (20) from its seeds.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_packages "${GAME_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
bash "$ROOT/scripts/tidy.sh" --format || exit 1
build_everything
bash "$ROOT/scripts/tidy.sh" || exit 1
cd "$BUILD" || exit 1
ctest --output-on-failure -j2 -L unit --timeout 600 || exit 1
ctest --output-on-failure -j1 -L e2e --timeout 600 || exit 1

# The game built for Windows and its release archive (the libraries come
# from the cache after the first run), then its cases under Wine.
bash "$ROOT/scripts/windows.sh" --zip || exit 1
cd "$BUILD" || exit 1
ctest --output-on-failure -L windows --timeout 900 || exit 1

build_checked
cd "$BUILD_ASAN" || exit 1
ctest --output-on-failure -j2 -L unit --timeout 900 || exit 1
bash "$ROOT/scripts/fuzz.sh" --seconds "${FUZZ_SECONDS:-20}" || exit 1
