#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test, once for each preset
# given (default: dev). Presets: dev, release, asan, tsan.
# Network tests make their own namespaces, so this runs as root.
set -euo pipefail
cd "$(dirname "$0")/.."

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(dev)

bash scripts/install-deps.sh
for preset in "${presets[@]}"; do
    echo "== $preset: build"
    cmake --preset "$preset"
    cmake --build --preset "$preset" -j "$(nproc)"
    echo "== $preset: test"
    ctest --preset "$preset" -j "$(nproc)"
done
