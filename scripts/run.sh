#!/usr/bin/env bash
# Installs what is missing, builds the program (not the tests) and starts
# Tavlex: on the given bookmark file; with none, on the default bookmark file
# (made when missing), unless the program's option to reopen the most recent
# file is on and that file exists: then the program opens it by itself.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

tavlex_install_missing
tavlex_build tavlex

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Tavlex is built at $BUILD_DIR/tavlex, but there is no display to show it on (DISPLAY is not set)."
  exit 0
fi

if [ $# -eq 0 ]; then
  if [ -z "$(tavlex_reopened_file)" ]; then
    DEFAULT_TX="${TAVLEX_DEFAULT_FILE:-$HOME/Tavlex/Bookmarks.tx}"
    if [ ! -e "$DEFAULT_TX" ]; then
      mkdir -p "$(dirname "$DEFAULT_TX")"
      cp "$BUILD_DIR/res/UrlDBTemplate.tx" "$DEFAULT_TX"
      echo "Made a new bookmark file: $DEFAULT_TX"
    fi
    set -- "$DEFAULT_TX"
  fi
fi
exec "$BUILD_DIR/tavlex" "$@"
