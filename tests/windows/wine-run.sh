#!/usr/bin/env bash
# Runs one Windows program under Wine, as CTest's emulator for the Windows
# build: wine-run.sh QT_PREFIX PROGRAM [ARGUMENTS...]
#
# Needs WINEPREFIX: a Wine prefix whose server runs in the network namespace
# the tests may use (scripts/windows/test.sh makes both). The Qt DLLs and the
# MinGW runtime are found through WINEPATH, Qt's plugins through
# QT_PLUGIN_PATH.
set -euo pipefail

qt=$1
shift
: "${WINEPREFIX:?wine-run.sh needs WINEPREFIX (see scripts/windows/test.sh)}"
export WINEPREFIX
export WINEDEBUG=${WINEDEBUG:--all}

# A Linux path as Wine's drive Z: sees it.
windows_path() { local path=${1//\//\\}; printf 'Z:%s' "$path"; }

mingw_runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
export WINEPATH="$(windows_path "$qt/bin");$(windows_path "$mingw_runtime");$(windows_path /usr/x86_64-w64-mingw32/lib)"
export QT_PLUGIN_PATH=$(windows_path "$qt/plugins")
# The offscreen platform of the headless tests finds no fonts under Wine and
# would draw every character as a wide box; it gets the fonts Linux uses.
export QT_QPA_FONTDIR=${QT_QPA_FONTDIR:-$(windows_path /usr/share/fonts/truetype/dejavu)}

# Without a console, Qt would log (and QTest report) to the debugger channel.
export QT_FORCE_STDERR_LOGGING=1

# Wine hands the QT_ variables on to Windows programs only as WINEQT_.
while IFS='=' read -r name _; do
    case "$name" in
        QT_*) export "WINE$name=${!name}" ;;
    esac
done < <(env)

exec /usr/lib/wine/wine64 "$@"
