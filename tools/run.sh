#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up, builds and starts Stampkin.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-debian.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTAMPKIN_BUILD_TESTS=OFF >/dev/null
cmake --build build --target stampkin -j"$(nproc)"
exec build/src/app/stampkin "$@"
