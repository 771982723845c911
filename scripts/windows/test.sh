#!/usr/bin/env bash
# Builds the Windows programs and tests them under Wine: the unit tests in a
# network namespace with nothing but loopback, then the packaged programs in
# a lab of simulated devices (tst_wine, from a Linux build). Runs as root,
# like the Linux suite, since both make network namespaces.
# ZEV_WINE_SCREENSHOT=FILE keeps a screenshot of the window under Wine.
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$(pwd)

bash scripts/windows/build.sh "$@"
ZEV_QT_WINDOWS=$(bash scripts/windows/qt.sh "$@")

work=$(mktemp -d "${TMPDIR:-/tmp}/zev-wine.XXXXXX")
export WINEPREFIX=$work/prefix
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and Wine would ask for them.
export WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
    /usr/lib/wine/wineserver -k 2>/dev/null || true
    /usr/lib/wine/wineserver -w 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Wine makes sockets in its server, so the server, and every Windows program,
# runs inside the namespace: one with loopback only for the unit tests.
echo "== windows: unit tests under Wine"
# Wine's windows, even the hidden ones behind Qt's event loop, want a display
# driver: an X server of the namespace's own, on a free display number.
unshare --net bash -euo pipefail -c '
    ip link set lo up
    mkfifo "$WINEPREFIX.display"
    exec 3<>"$WINEPREFIX.display"
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1920x1200x24 >/dev/null 2>&1 &
    xvfb=$!
    trap "kill $xvfb" EXIT
    read -r -t 30 number <&3
    export DISPLAY=:$number
    /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
    /usr/lib/wine/wineserver -w
    /usr/lib/wine/wineserver -p
    /usr/lib/wine/wine64 cmd /c exit
    status=0
    ctest --preset windows -j "$(nproc)" --timeout 180 || status=$?
    /usr/lib/wine/wineserver -k
    /usr/lib/wine/wineserver -w
    exit $status
'

echo "== windows: the packaged programs in a lab"
unzip -q build/windows/zev-search-*-windows-x64.zip -d "$work/programs"
programs=$(echo "$work"/programs/zev-search-*-windows-x64)
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)" --target tst_wine tst_windowsresources zev-device-sim zev-search-cli
ZEV_WINDOWS_PROGRAMS=$programs ZEV_QT_WINDOWS=$ZEV_QT_WINDOWS \
    ctest --test-dir build/dev -L wine --output-on-failure
