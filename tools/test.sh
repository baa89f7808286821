#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up, builds and runs every test: the suite with warnings as errors, the
# same suite built with AddressSanitizer and UndefinedBehaviorSanitizer, and a
# short bounded run of every fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-debian.sh --test --bench
jobs=${STAMPKIN_JOBS:-$(nproc)}

echo "== tests"
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTAMPKIN_WERROR=ON >/dev/null
cmake --build build-test -j"$jobs"
# Everything the build found and the tests start comes from the set-up.
tools/check-setup.sh build-test
(cd build-test && ctest --output-on-failure -j"$jobs" -LE desktop)
# Tests that could not run here (a tmpfs that cannot be mounted, say) say why.
grep -h '^SKIP' build-test/Testing/Temporary/LastTest.log || true
# One at a time: they share the desktop's keyboard focus and pointer. A test
# of what only X11 has skips on Wayland and says why.
echo "== window tests on a desktop: X11 (Xvfb and openbox)"
tools/desktop.sh --x11 bash -c 'cd build-test && ctest --output-on-failure -L desktop'
echo "== window tests on a desktop: Wayland (a headless sway)"
tools/desktop.sh --wayland bash -c 'cd build-test && ctest --output-on-failure -L desktop'

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DSTAMPKIN_WERROR=ON -DSTAMPKIN_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd build-asan && ctest --output-on-failure -j"$jobs" -LE desktop)
# libxkbcommon-x11 (behind Qt's xcb plugin) hands strndup names that are not
# NUL-terminated, which strndup allows but strict_string_checks reports.
ASAN_OPTIONS="${ASAN_OPTIONS/strict_string_checks=1/strict_string_checks=0}" \
    tools/desktop.sh --x11 bash -c 'cd build-asan && ctest --output-on-failure -L desktop'
# On Wayland Mesa's EGL set-up leaves an allocation of a driver it unloads;
# only full stacks reach libEGL_mesa, which tools/lsan.supp leaves aside.
ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0" \
    tools/desktop.sh --wayland bash -c 'cd build-asan && ctest --output-on-failure -L desktop'

if [[ -x tools/fuzz.sh ]]; then
    echo "== fuzzers, a short bounded run"
    tools/fuzz.sh 10
fi
