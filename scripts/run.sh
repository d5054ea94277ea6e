#!/usr/bin/env bash
# Installs what is missing, builds, and starts QX770_GView on the bundled
# sample logs (the first time; afterwards on the folder you last chose).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run
bash scripts/build.sh build
# Settings live beside the executable. Point a first start at samples/.
if [ ! -f build/Folder.CFG ]; then
  printf '%s\r\n' "$(pwd)/samples" > build/Folder.CFG
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (DISPLAY/WAYLAND_DISPLAY unset): run it on a desktop, or under a virtual one: xvfb-run -a build/QX770_GView"
  exit 1
fi
exec build/QX770_GView
