#!/usr/bin/env bash
# Installs what is missing, builds the program (not the tests) and starts
# Tavlex: on the given bookmark file; with none, on the default bookmark file
# the very first time, and later as the program chooses by itself (the most
# recent file when the option to reopen it is on).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

tavlex_install_missing
tavlex_build tavlex

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Tavlex is built at $BUILD_DIR/tavlex, but there is no display to show it on (DISPLAY is not set)."
  exit 0
fi
if [ $# -eq 0 ]; then
  # The program's settings are written when it first runs: without them this
  # is the first start.
  SETTINGS="${XDG_CONFIG_HOME:-$HOME/.config}/Pelorin Software/Tavlex/HKEY_CURRENT_USER.json"
  if [ ! -e "$SETTINGS" ]; then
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
