#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tst_package.sh BUILD-FOLDER WORK-FOLDER
#
# Makes the Debian package of a built build folder as a packager would
# (cpack -G DEB), checks it with lintian (no error and no warning that the
# package does not override), checks what it holds and what it depends on,
# unpacks it into a scratch root with dpkg -x and runs the program from
# there. Everything it makes stays in WORK-FOLDER, which it empties first.
set -euo pipefail

build=$1
work=$2
rm -rf "$work"
mkdir -p "$work/tmp"
export TMPDIR="$work/tmp"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack could not make the package"; }
debs=("$work"/stampkin_*.deb)
((${#debs[@]} == 1)) && [[ -f ${debs[0]} ]] || fail "cpack made no stampkin_*.deb in $work"
deb=${debs[0]}
echo "package: ${deb##*/}"

# lintian: errors and warnings fail; the informational tags are printed.
if ! lintian --fail-on error,warning --display-level '>=info' "$deb" 2>&1 |
    grep -v 'running with root privileges' | tee "$work/lintian.log"; then
    fail "lintian reports an error or a warning (see above)"
fi
if grep -E '^[EW]: ' "$work/lintian.log"; then
    fail "lintian reports an error or a warning"
fi

# The control fields: the name, and dependencies that dpkg-shlibdeps
# computed from the libraries the executable links.
[[ $(dpkg-deb --field "$deb" Package) == stampkin ]] || fail "the package is not named stampkin"
depends=$(dpkg-deb --field "$deb" Depends)
for library in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libstdc++6; do
    [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] ||
        fail "Depends lacks $library: $depends"
done

# What it holds: the program as a desktop program, with its manual page.
dpkg-deb --contents "$deb" | sed 's|^.* \./|/|' >"$work/contents.txt"
app_id=$(sed -n 's|^/usr/share/applications/\(.*\)\.desktop$|\1|p' "$work/contents.txt")
[[ -n $app_id ]] || fail "no desktop entry in /usr/share/applications"
for path in /usr/bin/stampkin /usr/share/man/man1/stampkin.1.gz \
    "/usr/share/metainfo/$app_id.metainfo.xml" \
    "/usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
    "/usr/share/icons/hicolor/48x48/apps/$app_id.png" \
    /usr/share/stampkin/translations/stampkin_de.qm \
    /usr/share/doc/stampkin/copyright /usr/share/doc/stampkin/changelog.gz; do
    grep -qxF "$path" "$work/contents.txt" || fail "the package lacks $path"
done

# Unpacked into a scratch root, the program runs from there.
dpkg -x "$deb" "$work/root"
version=$("$work/root/usr/bin/stampkin" --version) || fail "stampkin --version failed"
expected="stampkin $(dpkg-deb --field "$deb" Version)"
[[ $version == "$expected" ]] || fail "stampkin --version printed '$version', not '$expected'"
echo "unpacked and run: $version"

# The manual page names every option that --help lists.
"$work/root/usr/bin/stampkin" --help >"$work/help.txt"
gzip -dc "$work/root/usr/share/man/man1/stampkin.1.gz" >"$work/stampkin.1"
options=$(grep -oE '^ +-[A-Za-z0-9], --[a-z-]+' "$work/help.txt" | tr -d ',' | xargs)
[[ -n $options ]] || fail "no option found in stampkin --help"
for option in $options; do
    grep -qF -- "${option//-/\\-}" "$work/stampkin.1" ||
        fail "the manual page does not document $option"
done
echo "manual page documents: $options"
