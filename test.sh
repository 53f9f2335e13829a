#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, the server book's against a
# private PostgreSQL server started for this run (scripts/pg-test-server.sh).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
pgdir=$(mktemp -d /tmp/lorvane-pg.XXXXXX)
root=$(pwd)
trap '"$root/scripts/pg-test-server.sh" stop "$pgdir"' EXIT
LORVANE_TEST_PG=$(./scripts/pg-test-server.sh start "$pgdir")
export LORVANE_TEST_PG
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"
