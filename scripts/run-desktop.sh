#!/usr/bin/env bash
# make run: sets up a fresh Debian machine, builds the desktop app (preset
# "desktop": optimised, no tests) and opens its window. Arguments go to the
# app (scripts/run-desktop.sh --lang 1 --size 720x1600).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset desktop
cmake --build --preset desktop --target vantrel-desktop

app=build/desktop/bin/vantrel

for arg in "$@"; do
  case "$arg" in
    --help|-h|--screenshots|--screenshots=*) exec "$app" "$@" ;;
  esac
done

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<MSG
No display is reachable (neither DISPLAY nor WAYLAND_DISPLAY is set), so the
Vantrel window cannot open here.

Without a display the app can still walk every page and dialog and write a
screenshot of each:

  $app --screenshots /tmp/vantrel-tour

or run it under a virtual display: xvfb-run -s "-screen 0 1280x1024x24" make run
MSG
  exit 1
fi

exec "$app" "$@"
