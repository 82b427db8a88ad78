# Shared by run.sh and test.sh: install what is missing, configure, build.
set -euo pipefail

TAVLEX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${TAVLEX_BUILD_DIR:-$TAVLEX_ROOT/build}"

TAVLEX_PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache jq
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-webengine-dev qt6-svg-dev libgl-dev
  libsqlite3-dev libcurl4-openssl-dev libssl-dev libgtest-dev
  fonts-dejavu-core fp-utils xdg-utils curl tango-icon-theme
  xvfb openbox xdotool
)

# Seconds since the given $EPOCHREALTIME, to a tenth.
tavlex_seconds_since() {
  local now="${EPOCHREALTIME//[.,]/}" then="${1//[.,]/}"
  local us=$((10#$now - 10#$then))
  printf '%d.%d' $((us / 1000000)) $((us / 100000 % 10))
}

tavlex_install_missing() {
  # One query for every package: a line "NAME STATUS" for each one dpkg knows.
  local known missing=()
  known="$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${TAVLEX_PACKAGES[@]}" 2>/dev/null || true)"
  for p in "${TAVLEX_PACKAGES[@]}"; do
    case $'\n'"$known"$'\n' in
      *$'\n'"$p installed"$'\n'*) ;;
      *) missing+=("$p") ;;
    esac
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
  if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    if [ -f "$BUILD_DIR/CMakeCache.txt" ]; then
      # Configured earlier for another build tool: start the folder afresh
      # (the compiler cache keeps the rebuild short).
      echo "Configuring $BUILD_DIR afresh for Ninja."
      rm -rf "$BUILD_DIR/CMakeCache.txt" "$BUILD_DIR/CMakeFiles"
    fi
    echo "First build in $BUILD_DIR: this takes several minutes (later builds take seconds)."
    echo "Configuring..."
    cmake -S "$TAVLEX_ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${TAVLEX_CMAKE_ARGS:-}
  fi
  local jobs
  jobs="$(nproc 2>/dev/null || echo 2)"
  ninja -C "$BUILD_DIR" -j "$jobs" "$@"
}

# Prints the bookmark file the program reopens by itself at a start without a
# file: "Recent File List\File1" when "SystemOption\OpenFile" is on and that
# file exists (key and value names without regard to case, as the program
# reads them); nothing otherwise.
tavlex_reopened_file() {
  local settings="${XDG_CONFIG_HOME:-$HOME/.config}/Pelorin Software/Tavlex/HKEY_CURRENT_USER.json"
  [ -r "$settings" ] || return 0
  local file
  file="$(jq -r '
    def key($n): (.keys // [])[] | select((.name // "" | ascii_downcase) == ($n | ascii_downcase));
    def val($n): [(.values // [])[] | select((.name // "" | ascii_downcase) == ($n | ascii_downcase)) | .data][0];
    [key("Software") | key("Pelorin Software") | key("Tavlex")][0] // {}
    | if ([key("SystemOption") | val("OpenFile")][0] // 0 | tonumber? // 0) != 0
      then [key("Recent File List") | val("File1")][0] // "" | strings
      else empty end
  ' "$settings" 2>/dev/null)" || return 0
  if [ -n "$file" ] && [ -e "$file" ]; then printf '%s\n' "$file"; fi
}
