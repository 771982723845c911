#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test. Network tests make
# their own namespaces, so this runs as root (or through sudo).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset dev
cmake --build --preset dev -j "$(nproc)"
ctest --preset dev -j "$(nproc)"
