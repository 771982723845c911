#!/usr/bin/env bash
# Builds a release and runs the benchmarks. The search benchmarks make their
# own network namespaces, so this runs as root.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)" --target bench_parse bench_search bench_window zev-device-sim zev-search
echo "== parser and duplicate test, one core"
build/release/benchmarks/bench_parse
echo "== duplicate test with replies made to collide under a fixed hash seed"
build/release/benchmarks/bench_parse collide
echo "== search in a lab"
build/release/benchmarks/bench_search all 5000
echo "== the real window in a lab (offscreen)"
export QT_QPA_PLATFORM=offscreen
build/release/benchmarks/bench_window burst 5000
build/release/benchmarks/bench_window burst 10000
build/release/benchmarks/bench_window hostile 10000
build/release/benchmarks/bench_window idle
echo "== launch to window shown (Xvfb)"
bash benchmarks/launch-time.sh build/release/src/zev-search 20
