#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tst_checksetup.sh BUILD-FOLDER WORK-FOLDER
#
# tools/check-setup.sh run on copies of the set-up: with a package taken out
# of the set-up's list, or with sources that start a program its list of
# programs lacks, it must fail and name what is missing; as it is, with
# sources that start only programs every Debian system has, it must pass.
# Each case is a small tree in WORK-FOLDER (emptied first) with copies of the
# two scripts and of BUILD-FOLDER's CMakeCache.txt.
set -euo pipefail

source=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
failures=0

# Makes the tree of a case; prints its path.
tree() {
    local tree="$work/$1"
    mkdir -p "$tree/tools" "$tree/tests" "$tree/bench" "$tree/fuzz" "$tree/build"
    cp "$source/tools/check-setup.sh" "$source/tools/setup-debian.sh" "$tree/tools/"
    cp "$build/CMakeCache.txt" "$tree/build/"
    echo "$tree"
}

# check <tree> <expected exit status> <text the output must hold>...
check() {
    local tree=$1 expected=$2 status=0 text
    shift 2
    "$tree/tools/check-setup.sh" "$tree/build" >"$tree/output.txt" 2>&1 || status=$?
    if [[ $status != "$expected" ]]; then
        echo "FAIL: ${tree##*/}: exit status $status, not $expected" >&2
        cat "$tree/output.txt" >&2
        failures=$((failures + 1))
        return
    fi
    for text in "$@"; do
        if ! grep -qF -- "$text" "$tree/output.txt"; then
            echo "FAIL: ${tree##*/}: the output lacks \"$text\"" >&2
            cat "$tree/output.txt" >&2
            failures=$((failures + 1))
            return
        fi
    done
    echo "ok: ${tree##*/}"
}

# Takes a package out of a tree's set-up list.
drop() {
    sed -i -E "s/(^|[ (])$2([ )]|$)/\\1\\2/" "$1/tools/setup-debian.sh"
    if "$1/tools/setup-debian.sh" --list --test | grep -qx "$2"; then
        echo "FAIL: $2 is still in the list of ${1##*/}" >&2
        failures=$((failures + 1))
    fi
}

# As it is, with a test script that starts programs of essential packages.
t=$(tree as-is)
printf '#!/bin/sh\nfind . -name x | sort | head -n 1\n' >"$t/tests/essential.sh"
check "$t" 0 "all installed by tools/setup-debian.sh --test"

# The package of a CMake package that the configure found.
t=$(tree without-qt6-tools-dev)
drop "$t" qt6-tools-dev
check "$t" 1 "Qt6LinguistToolsConfig.cmake (Qt6LinguistTools_DIR in" \
    "belongs to qt6-tools-dev, which tools/setup-debian.sh neither names nor pulls in"

# The package of a program in the list of programs.
t=$(tree without-xvfb)
drop "$t" xvfb
check "$t" 1 "(the program Xvfb) belongs to xvfb"

# Programs that sources start but the list lacks: one installed, from a
# package the set-up gives, and one not installed at all.
t=$(tree unlisted-programs)
printf 'void f(QProcess& p)\n{\n    p.start(QStringLiteral("dpkg-scanpackages"), {});\n}\n' \
    >"$t/tests/tst_probe.cpp"
printf '#!/bin/sh\nif true; then stampkin-no-such-program --x | sort; fi\n' >"$t/tests/probe.sh"
check "$t" 1 "tests/tst_probe.cpp starts 'dpkg-scanpackages'" \
    "tests/probe.sh starts 'stampkin-no-such-program', which is not installed"

exit $((failures > 0))
