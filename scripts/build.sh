#!/usr/bin/env bash
# Configures and builds everything into ./build. Configuring again is cheap, and passing the
# options each time keeps an old cache from silently leaving a part out.
# Usage: scripts/build.sh [--configure]   (--configure: configure only, for a caller timing phases)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLORVANE_BUILD_UI=ON -DLORVANE_BUILD_TESTS=ON -DLORVANE_BUILD_BENCH=ON >/dev/null
[ "${1:-}" = "--configure" ] && exit 0
cmake --build build -j "$(nproc)"
