#!/usr/bin/env bash
# Cross-builds the Windows programs on Debian 12 and packages them: a zip and
# an installer in build/windows. Options are passed on to qt.sh (for example
# --from-source).
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/install-deps.sh --windows
ZEV_QT_WINDOWS=$(bash scripts/windows/qt.sh "$@")
export ZEV_QT_WINDOWS

cmake --preset windows -DZEV_QT_WINDOWS="$ZEV_QT_WINDOWS"
cmake --build --preset windows -j "$(nproc)"
(cd build/windows && cpack -C Release)
