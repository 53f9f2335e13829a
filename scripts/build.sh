#!/usr/bin/env bash
# Configures and builds everything into ./build. Configuring again is cheap, and passing the
# options each time keeps an old cache from silently leaving a part out.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLORVANE_BUILD_UI=ON -DLORVANE_BUILD_TESTS=ON -DLORVANE_BUILD_BENCH=ON >/dev/null
cmake --build build -j "$(nproc)"
