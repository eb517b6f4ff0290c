#!/bin/sh
# Installs what a fresh Debian 12 machine lacks to build, run and test the
# demos:
#   tools/install_dependencies.sh [windows]
# "windows" adds the packages listed in tools/packages/windows (one a line,
# "#" comments) for running the Windows builds under Wine, as the tests do. A
# name ending in ":i386" makes the i386 architecture be added first. Packages
# already present are left alone; nothing runs when none is missing.
set -eu
cd "$(dirname "$0")/.."

packages="cmake make g++ pkg-config clang-format
libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri mesa-utils
libx11-dev libxrandr-dev libxtst-dev libxdamage-dev libxkbcommon-dev libxcb-glx0-dev libx11-xcb-dev
libwayland-dev wayland-protocols libegl-dev libdecor-0-dev libdecor-0-plugin-1-cairo libcairo2-dev libpango1.0-dev fonts-dejavu-core weston
googletest libgtest-dev libgmock-dev libbenchmark-dev
xvfb xauth x11-apps x11-utils xdotool imagemagick openbox
xserver-xorg-core xserver-xorg-video-dummy valgrind"
for role in "$@"; do
    packages="$packages $(sed 's/#.*//' "tools/packages/$role")"
done

missing=""
for package in $packages; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done

if [ -n "$missing" ]; then
    echo "Installing:$missing"
    if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
    case "$missing" in
    *:i386*)
        dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
        ;;
    esac
    $sudo apt-get update -q
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing
fi
