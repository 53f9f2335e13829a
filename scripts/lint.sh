#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy over the sources under src/. By hand, not in the
# test run: it takes minutes and its findings are for a person to weigh.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v run-clang-tidy >/dev/null 2>&1; then
    [ "$(id -u)" -eq 0 ] || { echo "clang-tidy is missing: install it (apt-get install clang-tidy)" >&2; exit 1; }
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends clang-tidy >/dev/null
fi
./scripts/build.sh >/dev/null
run-clang-tidy -quiet -p build "$@" "$(pwd)/src/" 2>/dev/null | grep -E "warning:|error:" | sort -u || true
