#!/usr/bin/env bash
# Builds a release and runs the benchmarks. The search benchmarks make their
# own network namespaces, so this runs as root.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)" --target bench_parse bench_grid bench_search bench_window bench_cli rmemclamp zev-device-sim zev-search zev-search-cli
echo "== parser and duplicate test, one core"
build/release/benchmarks/bench_parse
echo "== duplicate test with replies made to collide under a fixed hash seed"
build/release/benchmarks/bench_parse collide
echo "== search in a lab"
build/release/benchmarks/bench_search all 5000
echo "== bursts with an ordinary user's receive buffer (212992, doubled by the system) and the default request"
for Devices in 5000 65534; do
    build/release/benchmarks/bench_search burst "$Devices" 212992
    build/release/benchmarks/bench_search burst "$Devices"
done
echo "== one probe only: what a single burst loses with an ordinary user's buffer"
build/release/benchmarks/bench_search burst 65534 212992 0
echo "== the command line: as root, with a stock system's buffer limit, and as an ordinary user"
for Devices in 5000 65534; do
    build/release/benchmarks/bench_cli "$Devices"
    build/release/benchmarks/bench_cli "$Devices" clamp
    build/release/benchmarks/bench_cli "$Devices" user clamp
done
echo "== the real window in a lab (offscreen)"
export QT_QPA_PLATFORM=offscreen
build/release/benchmarks/bench_window burst 5000
build/release/benchmarks/bench_window burst 10000
build/release/benchmarks/bench_window burst 5000 212992
build/release/benchmarks/bench_window burst 65534 212992
build/release/benchmarks/bench_window burst 65534
build/release/benchmarks/bench_window hostile 10000
build/release/benchmarks/bench_window idle
echo "== the device table alone, 65,534 rows (offscreen)"
build/release/benchmarks/bench_grid 65534
echo "== launch to window shown (Xvfb)"
bash benchmarks/launch-time.sh build/release/src/zev-search 20
