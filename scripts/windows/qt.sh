#!/usr/bin/env bash
# Provides Qt 6.4.2 for 64-bit Windows (x86_64-w64-mingw32) in a cache folder
# outside the checkout and prints that folder on its last line.
#
#   scripts/windows/qt.sh                  reuse the cache, else unpack the
#                                          known archive if it is there, else
#                                          build from Debian's source package
#   scripts/windows/qt.sh --from-source    build from source even if an
#                                          archive is at hand
#   scripts/windows/qt.sh --archive FILE   unpack FILE (its SHA-256 must match)
#
# The prefix is $ZEV_QT_WINDOWS, by default ~/.cache/zev-search/qt6-6.4.2-mingw-w64.
# The build from source takes about 4,100 CPU-seconds (35-40 minutes on two
# cores) and needs the packages of scripts/install-deps.sh --windows.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)

qt_version=6.4.2
debian_version=6.4.2+dfsg-10
archive_name=qt6-base-$qt_version-mingw-w64-x86_64.tar.xz
# The archive is trusted for this checksum only, whoever put it beside us.
archive_sha256=f030befb4e1efd5933fddc3cd057bdf93215b6eec00feb2d04a0a2066c93baff

prefix=${ZEV_QT_WINDOWS:-${XDG_CACHE_HOME:-$HOME/.cache}/zev-search/qt6-$qt_version-mingw-w64}
stamp=$prefix/.zev-complete
from_source=0
archive=
jobs=$(nproc)

usage() { sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; }

while [ $# -gt 0 ]; do
    case "$1" in
        --from-source) from_source=1 ;;
        --archive) archive=${2:?--archive needs a file}; shift ;;
        --jobs) jobs=${2:?--jobs needs a number}; shift ;;
        -h|--help) usage; exit 0 ;;
        *) echo "qt.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
    esac
    shift
done

log() { echo "qt.sh: $*" >&2; }

if [ -f "$stamp" ] && [ $from_source -eq 0 ]; then
    log "reusing $prefix ($(cat "$stamp"))"
    echo "$prefix"
    exit 0
fi

if [ -z "$archive" ] && [ $from_source -eq 0 ]; then
    candidate=$repo/../shared/toolchains/$archive_name
    [ -f "$candidate" ] && archive=$candidate
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/zev-qt.XXXXXX")
trap 'rm -rf "$work"' EXIT
staging=$prefix.partial
rm -rf "$staging"
mkdir -p "$(dirname "$prefix")"

install_staging() {
    echo "$1" > "$staging/.zev-complete"
    rm -rf "$prefix"
    mv "$staging" "$prefix"
    log "installed into $prefix"
    echo "$prefix"
}

if [ -n "$archive" ]; then
    actual=$(sha256sum "$archive" | cut -d' ' -f1)
    if [ "$actual" = "$archive_sha256" ]; then
        log "unpacking $archive"
        tar -xJf "$archive" -C "$work"
        mv "$work/qt6-mingw" "$staging"
        install_staging "archive $archive_name sha256 $archive_sha256"
        exit 0
    fi
    log "$archive has SHA-256 $actual, expected $archive_sha256: building from source instead"
fi

# From source: Debian's qt6-base source package, fetched through a private
# apt configuration so that the machine's own sources stay as they are. apt
# checks the package against the signed release files.
log "fetching Debian's qt6-base $debian_version source"
apt_dir=$work/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/parts"
cat > "$apt_dir/sources.list" <<SOURCES
deb-src http://deb.debian.org/debian bookworm main
deb-src http://deb.debian.org/debian bookworm-updates main
deb-src http://deb.debian.org/debian-security bookworm-security main
SOURCES
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
    -o "Dir::State::Lists=$apt_dir/lists" -o "APT::Sandbox::User=root")
apt-get -qq "${apt_options[@]}" update
(cd "$work" && apt-get -qq "${apt_options[@]}" source --download-only "qt6-base=$debian_version")
dpkg-source -x "$work/qt6-base_$debian_version.dsc" "$work/source" >/dev/null

# Debian 12's toolchain with the features below off needs two small edits.
for patch in "$here"/qt-patches/*.patch; do
    log "applying $(basename "$patch")"
    patch -d "$work/source" -p1 --quiet < "$patch"
done

log "configuring"
cmake -S "$work/source" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchains/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$staging" \
    -DBUILD_SHARED_LIBS=ON \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_opengl=OFF -DINPUT_opengl=no \
    -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_jpeg=OFF -DFEATURE_ssl=OFF -DFEATURE_openssl=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_androiddeployqt=OFF \
    -DFEATURE_zstd=OFF -DFEATURE_icu=OFF -DFEATURE_direct2d=OFF \
    -DFEATURE_freetype=ON -DFEATURE_system_freetype=OFF \
    > "$work/configure.log" 2>&1 || { tail -n 40 "$work/configure.log" >&2; exit 1; }

log "building with $jobs jobs"
cmake --build "$work/build" -j "$jobs" > "$work/build.log" 2>&1 || { tail -n 40 "$work/build.log" >&2; exit 1; }
cmake --install "$work/build" > /dev/null
install_staging "built from qt6-base $debian_version with $(ls "$here"/qt-patches | tr '\n' ' ')"
