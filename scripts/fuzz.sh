#!/usr/bin/env bash
# Builds the libFuzzer targets in fuzz/ with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# into build-fuzz/, and runs each one for SECONDS (default 60). Not part of ./test.sh.
#   scripts/fuzz.sh 600
# The corpus grows in build-fuzz/corpus/<target>; a finding is written to
# build-fuzz/findings/<target>-crash-* (or -leak-, -timeout-, -oom-) and makes the script fail.
# Rerun one input with: build-fuzz/fuzz/fuzz_<target> build-fuzz/findings/<file>
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

# clang with its sanitizer and libFuzzer runtimes, from Debian's packages.
packages=(clang libclang-rt-dev)
scripts/ensure-packages.sh "${packages[@]}"
./scripts/install-deps.sh

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLORVANE_BUILD_FUZZ=ON \
    -DLORVANE_BUILD_UI=OFF -DLORVANE_BUILD_TESTS=OFF -DLORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzz_tally fuzz_settings

mkdir -p build-fuzz/findings
status=0
for target in tally settings; do
    corpus="build-fuzz/corpus/$target"
    mkdir -p "$corpus"
    echo "== fuzz_$target for ${seconds}s"
    # A slip over 4 KB teaches nothing a shorter one does not; a run over 20 s is a finding.
    if ! "build-fuzz/fuzz/fuzz_$target" "$corpus" "fuzz/seeds/$target" -dict="fuzz/$target.dict" \
        -max_total_time="$seconds" -max_len=4096 -timeout=20 -rss_limit_mb=2048 \
        -artifact_prefix="build-fuzz/findings/$target-" -print_final_stats=1; then
        echo "fuzz_$target found a problem; see build-fuzz/findings/" >&2
        status=1
    fi
done
exit $status
