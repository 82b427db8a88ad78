#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

tavlex_install_missing
tavlex_build

export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY
cd "$BUILD_DIR"
ctest -j "$(nproc 2>/dev/null || echo 2)" --output-on-failure --timeout 300 "$@"
