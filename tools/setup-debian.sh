#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building, running and testing Stampkin needs from Debian's
# packages, only when something is missing. Uses sudo when not run as root.
#   tools/setup-debian.sh [--test] [--bench] [--icons] [--list]
# --test adds what the tests, the benchmarks and the fuzzers need; --bench
# the programs the benchmarks compare with (tools/bench.sh); --list
# prints the packages, one a line, and installs nothing (tools/check-setup.sh
# reads the list from there).
set -euo pipefail

test=false bench=false icons=false list=false
for argument in "$@"; do
    case "$argument" in
        --test) test=true ;;
        --bench) bench=true ;;
        --icons) icons=true ;;
        --list) list=true ;;
        *) echo "usage: tools/setup-debian.sh [--test] [--bench] [--icons] [--list]" >&2; exit 2 ;;
    esac
done

packages=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev libfontconfig-dev qt6-l10n-tools
    qt6-tools-dev
    qt6-wayland qt6-gtk-platformtheme qt6-translations-l10n
    fonts-liberation fonts-dejavu-core
)
if $test; then
    packages+=(desktop-file-utils appstream clang libclang-rt-dev libbenchmark-dev coreutils
        e2fsprogs util-linux mount)
    # The window tests that need a desktop: an X server, a window manager,
    # real input (tools/desktop.sh) and Qt's xcb platform plugin.
    packages+=(xvfb openbox xdotool x11-utils libqt6gui6 libxcb-cursor0)
    # The same tests on a headless Wayland compositor, with its keys and pictures.
    packages+=(sway wtype grim)
    # useradd, for the compositor's own user (sway refuses to run as root).
    packages+=(passwd)
    # Tracing a save's system calls; the Debian package and its checker.
    packages+=(strace dpkg-dev lintian file)
    # A volume that stops answering: a vfat image (mkfs.vfat) served by a FUSE
    # daemon (fusefat, with fuse3's fusermount) that the tests stop.
    packages+=(dosfstools fusefat fuse3)
    # The photo and video dates are compared with a reader of another make.
    packages+=(libimage-exiftool-perl)
fi
# The benchmarks' peers (tools/bench.sh): jhead sets file times from photos.
if $bench; then
    packages+=(jhead)
fi
# Only for re-rendering the committed icon PNGs (data/icons/render-pngs.sh).
if $icons; then
    packages+=(librsvg2-bin)
fi

if $list; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if ((${#missing[@]} == 0)); then
    exit 0
fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
fi
echo "Installing from Debian: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
