#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the committed PNG sizes of the program icon from stampkin.svg, so
# that building needs no SVG renderer. Run it after editing the SVG and commit
# the PNGs with it; the build installs and compiles in whatever sizes are here.
set -euo pipefail
cd "$(dirname "$0")"
../../tools/setup-debian.sh --icons
for size in 16 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" stampkin.svg --output "stampkin-$size.png"
done
