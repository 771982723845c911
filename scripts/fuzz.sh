#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given time.
#   scripts/fuzz.sh [seconds per target, default 60] [extra libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true

bash scripts/install-deps.sh
build=build/fuzz
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
    -DZEV_BUILD_FUZZERS=ON -DZEV_BUILD_GUI=OFF -DZEV_BUILD_TOOLS=OFF -DBUILD_TESTING=OFF
cmake --build "$build" -j "$(nproc)" --target fuzz_parse fuzz_csv

status=0
for target in parse csv; do
    work="$build/corpus/$target"
    log="$build/fuzz_$target.log"
    mkdir -p "$work"
    echo "== fuzz_$target for ${seconds}s"
    rc=0
    "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 -max_len=512 \
        "$@" "$work" "fuzz/corpus/$target" >"$log" 2>&1 || rc=$?
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)|^Done|ERROR|SUMMARY' "$log" || true
    if [ "$rc" -ne 0 ]; then
        echo "fuzz_$target failed (exit $rc); full log: $log"
        tail -n 40 "$log"
        status=1
    fi
done
exit "$status"
