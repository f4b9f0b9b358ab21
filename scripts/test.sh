#!/usr/bin/env bash
# Builds everything and runs every test: unit tests, then the end-to-end
# tests that drive the real game under their own Xvfb.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_packages
build_everything
cd "$BUILD" || exit 1
ctest --output-on-failure -j2 -L unit --timeout 600 || exit 1
ctest --output-on-failure -j1 -L e2e --timeout 600
