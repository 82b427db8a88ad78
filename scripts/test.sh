#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
#   scripts/test.sh [--sanitize] [CTEST ARGS...]
# --sanitize builds into build-sanitize/ with AddressSanitizer (leak detection
# on) and UndefinedBehaviorSanitizer, and runs every test there.
SANITIZE=0
if [ "${1:-}" = "--sanitize" ]; then
  SANITIZE=1
  shift
  export TAVLEX_BUILD_DIR="${TAVLEX_BUILD_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build-sanitize}"
  export TAVLEX_CMAKE_ARGS="-DTAVLEX_SANITIZE=ON"
fi
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

started="$EPOCHREALTIME"
tavlex_install_missing
install_seconds="$(tavlex_seconds_since "$started")"
installed="$EPOCHREALTIME"
tavlex_build
echo "Install check: $install_seconds s. Build: $(tavlex_seconds_since "$installed") s."

export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY
if [ "$SANITIZE" -eq 1 ]; then
  # Full checks for every test; the one test that starts the web engine adds
  # the engine's exceptions in its own environment (tests/shell/CMakeLists.txt).
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
  # Every report goes to a file of its own test (tests/support/TestMain.cpp;
  # other processes by their id): a report fails the run even when its test
  # passed on the second run below.
  reports="$BUILD_DIR/sanitizer-reports"
  rm -rf "$reports"
  mkdir -p "$reports"
  export TAVLEX_SANITIZER_REPORTS="$reports"
  export ASAN_OPTIONS="$ASAN_OPTIONS:log_path=$reports/process"
  export UBSAN_OPTIONS="$UBSAN_OPTIONS:log_path=$reports/process"
fi
cd "$BUILD_DIR"
# Tests that time the window's longest wait run beside the others; on a busy
# machine a test that failed runs once more before it counts as failed.
status=0
ctest -j "$(nproc 2>/dev/null || echo 2)" --output-on-failure --timeout 300 --repeat until-pass:2 "$@" || status=$?
if [ "$SANITIZE" -eq 1 ] && [ -n "$(ls -A "$reports")" ]; then
  for report in "$reports"/*; do
    echo "==== sanitizer report: ${report##*/}"
    cat "$report"
  done
  echo "The sanitizer reported $(ls "$reports" | wc -l) time(s): see above."
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
