#!/usr/bin/env bash
# Builds everything and runs every test: unit tests, then the end-to-end
# tests that drive the real game under their own Xvfb; then the checking
# build (clang, AddressSanitizer and UndefinedBehaviorSanitizer) runs the
# unit tests again and fuzzes each file reader for a short, bounded time.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_packages
build_everything
cd "$BUILD" || exit 1
ctest --output-on-failure -j2 -L unit --timeout 600 || exit 1
ctest --output-on-failure -j1 -L e2e --timeout 600 || exit 1

build_checked
cd "$BUILD_ASAN" || exit 1
ctest --output-on-failure -j2 -L unit --timeout 900 || exit 1
"$ROOT/scripts/fuzz.sh" --seconds "${FUZZ_SECONDS:-25}"
