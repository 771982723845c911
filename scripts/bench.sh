#!/usr/bin/env bash
# Builds a release and runs the benchmarks. The search benchmarks make their
# own network namespaces, so this runs as root.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)" --target bench_parse bench_search
echo "== parser and duplicate test, one core"
build/release/benchmarks/bench_parse
echo "== search in a lab"
build/release/benchmarks/bench_search all 5000
