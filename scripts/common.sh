# Shared by run.sh and test.sh: install what is missing, configure, build.
set -euo pipefail

TAVLEX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${TAVLEX_BUILD_DIR:-$TAVLEX_ROOT/build}"

TAVLEX_PACKAGES=(
  build-essential cmake pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-webengine-dev qt6-svg-dev libgl-dev
  libsqlite3-dev libcurl4-openssl-dev libssl-dev libgtest-dev
  fonts-dejavu-core fp-utils xdg-utils curl tango-icon-theme
)

tavlex_install_missing() {
  local missing=()
  for p in "${TAVLEX_PACKAGES[@]}"; do
    if ! dpkg -s "$p" >/dev/null 2>&1 || ! dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed'; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# tavlex_build [TARGET...]: configures the build folder the first time (later
# builds re-run CMake by themselves when a CMake file changed) and builds the
# given targets, or everything.
tavlex_build() {
  local jobs
  jobs="$(nproc 2>/dev/null || echo 2)"
  if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    cmake -S "$TAVLEX_ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${TAVLEX_CMAKE_ARGS:-} >/dev/null
  fi
  local targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build "$BUILD_DIR" -j "$jobs" "${targets[@]}"
}
