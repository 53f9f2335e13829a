#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, the server book's against a
# private PostgreSQL server started for this run (scripts/pg-test-server.sh). Says at the end how
# long each phase took, so that a slow set-up shows where it went.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

phases=()
phase_start=$SECONDS
phase_done() {
    local took=$((SECONDS - phase_start))
    phases+=("$(printf '%-10s %3dm %02ds' "$1" $((took / 60)) $((took % 60)))")
    phase_start=$SECONDS
}
report_phases() {
    local status=$?
    [ -n "$pgdir" ] && "$root/scripts/pg-test-server.sh" stop "$pgdir"
    echo "Time per phase:"
    printf '  %s\n' "${phases[@]}"
    local took=$SECONDS
    printf '  %-10s %3dm %02ds\n' total $((took / 60)) $((took % 60))
    exit $status
}
pgdir=
trap report_phases EXIT

./scripts/install-deps.sh
phase_done packages
./scripts/build.sh --configure
phase_done configure
./scripts/build.sh
phase_done build
pgdir=$(mktemp -d /tmp/lorvane-pg.XXXXXX)
LORVANE_TEST_PG=$(./scripts/pg-test-server.sh start "$pgdir")
export LORVANE_TEST_PG
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"
phase_done tests
