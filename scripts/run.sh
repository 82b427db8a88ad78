#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tavlex (on the given bookmark
# file, or on the default one).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

tavlex_install_missing
tavlex_build

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Tavlex is built at $BUILD_DIR/tavlex, but there is no display to show it on (DISPLAY is not set)."
  exit 0
fi
if [ $# -eq 0 ]; then
  # No file given: start on the default bookmark file, made from the empty
  # template the first time.
  DEFAULT_TX="${TAVLEX_DEFAULT_FILE:-$HOME/Tavlex/Bookmarks.tx}"
  if [ ! -e "$DEFAULT_TX" ]; then
    mkdir -p "$(dirname "$DEFAULT_TX")"
    cp "$BUILD_DIR/res/UrlDBTemplate.tx" "$DEFAULT_TX"
    echo "Made a new bookmark file: $DEFAULT_TX"
  fi
  set -- "$DEFAULT_TX"
fi
exec "$BUILD_DIR/tavlex" "$@"
