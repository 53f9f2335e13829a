#!/usr/bin/env bash
# Installs what is missing, builds, and starts the Lorvane window.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    # The build and the tests need no X server; a window without a display does.
    ./scripts/ensure-packages.sh xvfb xauth
    echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): run the window under Xvfb with: xvfb-run -a ./build/Voktolm" >&2
    exit 1
fi
exec ./build/Voktolm
