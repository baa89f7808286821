#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tools/bench.sh [--x11 | --wayland] [BENCHMARK...]
#     (folder-read scan scan-progress change change-progress select-all start-up undo
#      close open-paths photo-date adjust-dates; all when none is named)
#
# Builds in release mode in build-bench and runs the benchmarks offscreen, or
# with --x11 or --wayland on the test desktop of tools/desktop.sh (Xvfb with
# openbox, or a headless sway), where the windows are real ones.
# Each prints one line: the program's time, the time of a floor measured in
# the same run on the same files, their ratio and the target. Exits non-zero
# when a target is missed. The files are made in a fresh folder under
# build-bench, on the same file system as the checkout, and removed after.
set -euo pipefail
cd "$(dirname "$0")/.."

desktop=""
case "${1:-}" in
--x11 | --wayland)
    desktop="$1"
    shift
    ;;
esac

# The peers the benchmarks compare with (jhead); the desktops come with the
# test set-up.
if [[ -n "$desktop" ]]; then
    tools/setup-debian.sh --test --bench
else
    tools/setup-debian.sh --bench
fi

build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSTAMPKIN_BUILD_BENCH=ON \
    -DSTAMPKIN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-2}" --target stampkin stampkin-bench

# Qt wants a private runtime folder; one of our own keeps its warning out.
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
    export XDG_RUNTIME_DIR="$PWD/$build/xdg-runtime"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
fi
# The desktop sets the platform to match.
if [[ -n "$desktop" ]]; then
    exec tools/desktop.sh "$desktop" "$build/bench/stampkin-bench" "$PWD/$build" "$@"
fi
export QT_QPA_PLATFORM=offscreen
"$build/bench/stampkin-bench" "$PWD/$build" "$@"
