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
if [ "$SANITIZE" -eq 1 ]; then
  # UndefinedBehaviorSanitizer ends its process and writes to the test's
  # output, which CTest prints for a failed run: kept to look through.
  output="$BUILD_DIR/sanitizer-ctest.log"
  ctest -j "$(nproc 2>/dev/null || echo 2)" --output-on-failure --timeout 300 --repeat until-pass:2 "$@" 2>&1 |
    tee "$output" || status=$?
  said="$(grep -E "runtime error:|ERROR: (AddressSanitizer|LeakSanitizer)" "$output" || true)"
  if [ -n "$(ls -A "$reports")" ] || [ -n "$said" ]; then
    for report in "$reports"/*; do
      [ -e "$report" ] || continue
      echo "==== sanitizer report: ${report##*/}"
      cat "$report"
    done
    if [ -n "$said" ]; then
      echo "==== sanitizer reports in the tests' output:"
      printf '%s\n' "$said"
    fi
    echo "The sanitizer reported $(ls "$reports" | wc -l) time(s) to files and $(printf '%s' "$said" | grep -c . || true) time(s) in the tests' output: see above."
    [ "$status" -ne 0 ] || status=1
  fi
else
  ctest -j "$(nproc 2>/dev/null || echo 2)" --output-on-failure --timeout 300 --repeat until-pass:2 "$@" || status=$?
fi
exit "$status"
