#!/usr/bin/env bash
# Installs everything the project needs to build, test and run on Debian 12;
# with --windows also what cross-builds, packages and tests the Windows
# programs (MinGW-w64, NSIS, Wine).
set -euo pipefail

packages=(
    cmake
    ninja-build
    g++
    clang
    clang-format
    clang-tidy
    libclang-rt-14-dev
    qt6-base-dev
    qt6-base-dev-tools
    iproute2
    procps
    xvfb
    xauth
    x11-utils
    imagemagick
    binutils-mingw-w64-x86-64
    fonts-dejavu-core
    cpp
    desktop-file-utils
    dpkg-dev
    xdotool
    python3
    man-db
)

windows_packages=(
    g++-mingw-w64-x86-64-posix
    gcc-mingw-w64-x86-64-posix
    nsis
    wine64
    fonts-wine
    fonts-liberation2
    unzip
    patch
    xz-utils
)
for option in "$@"; do
    case "$option" in
        --windows) packages+=("${windows_packages[@]}") ;;
        *) echo "install-deps.sh: unknown option $option" >&2; exit 2 ;;
    esac
done

if [ "$(id -u)" -ne 0 ]; then
    exec sudo "$0" "$@"
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
