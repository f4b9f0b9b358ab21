#!/usr/bin/env bash
# Builds everything and runs every test: unit tests, then the end-to-end
# tests that drive the real game under their own Xvfb.
# The checking build (clang, AddressSanitizer and UndefinedBehaviorSanitizer)
# and the fuzzing are run by hand for now: scripts/fuzz.sh, and for the unit
# tests `source scripts/common.sh; build_checked` then ctest in build-asan/.
# Under the sanitizers the unit tests are several times slower and the leak
# checker still reports what test fixtures and critical-error exits leave
# allocated, so they are not yet part of this run.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_packages
build_everything
cd "$BUILD" || exit 1
ctest --output-on-failure -j2 -L unit --timeout 600 || exit 1
ctest --output-on-failure -j1 -L e2e --timeout 600 || exit 1
