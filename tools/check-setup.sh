#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tools/check-setup.sh [BUILD-FOLDER...]
#
# Checks that the set-up (tools/setup-debian.sh --test --bench) installs everything the
# build and the tests use, so that a machine which happens to hold a package
# already cannot hide that a fresh one lacks it. Checked are
#  - what the configure of each build folder found: every *_DIR and
#    pkgcfg_lib_* entry of its CMakeCache.txt and every other path to a tool
#    or library there (all build*/ folders of the checkout when none is named);
#  - every program that the build, the tests, the benchmarks, the fuzzers and
#    the tools start: the list below.
# Each must be a file of a Debian package that the set-up names, or that those
# pull in through Depends and Pre-Depends (not Recommends: the set-up installs
# without them), or of an essential package, which every Debian system has.
# Exits non-zero naming the file and its package for each one that is not.
#
# The list is kept honest by the sources themselves: the programs that the C++
# tests start (a string literal handed to a start or run call, or any literal
# that names an installed program), the commands of the shell scripts and the
# COMMANDs of the CMake files are collected, and one that the list lacks fails
# the check too. The two set-up scripts are left out of that search: what they
# start (apt-get, dpkg-query, apt-cache) must be there before anything is
# installed.
set -euo pipefail
# The build folders as given, before the checkout becomes the current folder.
builds=()
for build in "$@"; do
    builds+=("$(realpath -m "$build")")
done
cd "$(dirname "$0")/.."
checkout=$PWD

# What is started, by name (found on PATH or among Qt's own programs).
programs=(
    # The build: CMake and its tools, make, the compiler, Qt's code
    # generators and translation tools, gzip for the man page.
    cmake ctest cpack make c++ g++ pkg-config gzip
    moc rcc lrelease lupdate
    # The fuzzers are built with clang and its libFuzzer.
    clang++
    # The desktop tests: X11 with its window manager and tools, and a
    # headless Wayland compositor with its keys and pictures.
    Xvfb openbox xdotool xprop xwininfo sway swaymsg wtype grim
    # The compositor's own user, made once.
    useradd
    # A small ext4 image mounted, the validators of the installed desktop
    # files, traced system calls, the oracle of the photo dates.
    mkfs.ext4 mount umount desktop-file-validate appstreamcli strace exiftool
    # A FUSE volume that stops answering: a vfat image and its daemon.
    mkfs.vfat fusefat fusermount
    # The benchmarks' peers.
    touch jhead
    # The Debian package: its dependencies computed by dpkg-shlibdeps, the
    # package checked by lintian and unpacked by dpkg-deb.
    dpkg-shlibdeps dpkg-deb lintian
)
# String literals of the C++ tests that name an installed program but are
# plain words there, never started.
not_programs=(bc cc date file flock free id last link locale look route size time ul write yes)
# Qt's programs that are not on PATH: moc and rcc run from libexec, the
# translation tools from bin.
program_folders=(/usr/lib/qt6/bin /usr/lib/qt6/libexec)
export PATH="$PATH:/usr/sbin:/sbin"

fail() {
    echo "check-setup.sh: $*" >&2
    failed=true
}
failed=false

# --- The programs the sources start, against the list.

# Prints "<file>: <program>" for each program a source file starts.
started_programs() {
    local file
    # C++: the literal handed to a start or run call, and every literal that
    # is a plain word (filtered for installed programs below).
    find tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.in' \) -print0 |
        xargs -0 -r perl -ne '
            while (/\b(?:start|startDetached|execute|run|ToolOutput|findExecutable|validator|exec[lv]p?e?|popen|system)\s*\(\s*(?:(?:QStringLiteral|QLatin1String|QString::fromLatin1|QString::fromUtf8)\s*\(\s*)?"([^"\/]*\/)*([^"\/]+)"/g) {
                print "$ARGV: $2\n";
            }
            while (/"([A-Za-z][\w.+-]*)"/g) { print "$ARGV: ?$1\n"; }
            close ARGV if eof;'
    # Shell: the first word of each command, with what the quotes hold left
    # out, but with the commands of "bash -c" and of trap.
    for file in tools/*.sh .ci/run $(find tests fuzz bench -name '*.sh'); do
        case "$file" in tools/setup-debian.sh | tools/check-setup.sh) continue ;; esac
        perl -ne '
            BEGIN { $_ = $ENV{PERL_KEYWORDS}; %skip = map { $_ => 1 } split; }
            s/(^|\s)#.*$//;
            s/\b(?:bash|sh)\s+-c\s+\x27([^\x27]*)\x27/; $1 ;/g;
            s/\btrap\s+\x27([^\x27]*)\x27[\w\s]*/; $1 ;/g;
            s/"(?:[^"\\]|\\.)*"|\x27[^\x27]*\x27/Q/g;
            s/\b[A-Za-z_]\w*\+?=\([^)]*\)//g;
            s/\$?\(\((?:[^()]|\([^()]*\))*\)\)/Q/g;
            $skip{$1} = 1 while /^\s*(?:function\s+)?([A-Za-z_][\w-]*)\s*\(\)/g;
            for my $command (split /\$\(|`|&&|\|\||[|;&(){}]/) {
                $command =~ s/^\s+//;
                1 while $command =~ s/^(?:!|Q|[A-Za-z_]\w*=\S*|(?:if|elif|while|until|then|do|else|exec|time|env|command(?:\s+-v)?)(?=\s))\s*//;
                print "$ARGV: $1\n" if $command =~ /^([A-Za-z][\w.+-]*)(?=\s|$)/ && !$skip{$1};
            }
            close ARGV if eof;' "$file"
    done
    # CMake: the program of each COMMAND.
    find . -path ./build\* -prune -o \( -name CMakeLists.txt -o -name '*.cmake' \) -print0 |
        xargs -0 -r perl -ne 'print "$ARGV: $1\n" while /\bCOMMAND\s+([A-Za-z][\w.+-]*)(?=[\s)]|$)/g;
                              close ARGV if eof;'
}

# Prints the path of a program given by name, or nothing.
program_path() {
    local folder
    if type -P "$1"; then
        return 0
    fi
    for folder in "${program_folders[@]}"; do
        if [[ -x "$folder/$1" ]]; then
            echo "$folder/$1"
            return 0
        fi
    done
    return 0
}

declare -A listed=() ignored=() targets=() installed_programs=()
while IFS= read -r program; do
    installed_programs[${program##*/}]=1
done < <(IFS=:; find -H $PATH "${program_folders[@]}" -mindepth 1 -maxdepth 1 \( -type f -o -type l \) -executable 2>/dev/null)
for program in "${programs[@]}"; do listed[$program]=1; done
for word in "${not_programs[@]}"; do ignored[$word]=1; done
# The shell's own words are no programs, nor are the build's own executables.
PERL_KEYWORDS="$(compgen -k) $(compgen -b)"
export PERL_KEYWORDS
while read -r target; do targets[$target]=1; done < <(find . -path ./build\* -prune -o -name CMakeLists.txt \
    -exec perl -ne 'print "$1\n" while /\b(?:add_executable|stampkin_add_test)\(\s*([\w.+-]+)/g' {} +)
# Each program started but not listed, with the first file that starts it:
# one from an essential package may go unlisted (see below), others fail.
declare -A unlisted=()
while IFS= read -r line; do
    file=${line%%: *}
    program=${line#*: }
    file=${file#./}
    if [[ $program == \?* ]]; then
        # Any literal word: only an installed program counts.
        program=${program#\?}
        [[ -n ${ignored[$program]:-} || -n ${listed[$program]:-} ]] && continue
        [[ -z ${installed_programs[$program]:-} ]] && continue
    fi
    [[ -n ${listed[$program]:-} || -n ${targets[$program]:-} || -n ${unlisted[$program]:-} ]] && continue
    unlisted[$program]=$file
done < <(started_programs | sort -u)

# --- What to look up: "<path>\t<what it is>" for every file checked.

checked=()
for program in "${programs[@]}"; do
    path=$(program_path "$program")
    if [[ -z $path ]]; then
        fail "the program '$program' is not installed: add the package that holds it to tools/setup-debian.sh"
        continue
    fi
    checked+=("$path"$'\t'"the program $program")
done
for program in "${!unlisted[@]}"; do
    path=$(program_path "$program")
    if [[ -z $path ]]; then
        fail "${unlisted[$program]} starts '$program', which is not installed:" \
            "add it to the list of programs in tools/check-setup.sh and its package to tools/setup-debian.sh"
        unset "unlisted[$program]"
        continue
    fi
    checked+=("$path"$'\t'"unlisted:$program")
done

if ((${#builds[@]} == 0)); then
    for cache in build*/CMakeCache.txt; do
        [[ -f $cache ]] && builds+=("$checkout/${cache%/CMakeCache.txt}")
    done
fi
for build_path in "${builds[@]}"; do
    build=${build_path#"$checkout"/}
    cache="$build/CMakeCache.txt"
    if [[ ! -f $cache ]]; then
        fail "$cache does not exist: configure that build folder first"
        continue
    fi
    # The project's own folders: this checkout and the build folder, and the
    # ones the cache was made for.
    own=("$checkout" "$build_path"
        "$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p; s/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$cache")")
    mapfile -t own < <(printf '%s\n' "${own[@]}" | grep .)
    is_own() {
        local folder
        for folder in "${own[@]}"; do
            [[ $1 == "$folder" || $1 == "$folder"/* ]] && return 0
        done
        return 1
    }
    while IFS=$'\t' read -r name type value; do
        [[ $value == /* && -e $value ]] || continue
        [[ $name == CMAKE_INSTALL_* ]] && continue
        is_own "$value" && continue
        # The packages, pkg-config libraries and programs found, and the
        # compiler and its tools. Other libraries count where they are linked
        # (below): FindOpenGL, say, looks for some that nothing links.
        case "$name:$type" in
            *_DIR:* | pkgcfg_lib_*:* | *_EXECUTABLE:FILEPATH | CMAKE_*:FILEPATH) ;;
            *) continue ;;
        esac
        if [[ $name == *_DIR && -d $value ]]; then
            # A package's folder: the config file that find_package read is
            # the one file in it that a single package owns.
            package=${name%_DIR}
            lower=${package,,}
            for config in "$value/${package}Config.cmake" "$value/${lower}-config.cmake" \
                "$value/${lower}Config.cmake" "$value/${package}-config.cmake"; do
                if [[ -f $config ]]; then
                    value=$config
                    break
                fi
            done
        fi
        checked+=("$value"$'\t'"$name in $cache")
    done < <(sed -nE 's/^([A-Za-z0-9_.+-]+):([A-Z]+)=(.*)$/\1\t\2\t\3/p' "$cache")
    # Every file outside the build that a target is linked with.
    while IFS= read -r linked; do
        [[ -e $linked ]] && ! is_own "$linked" || continue
        checked+=("$linked"$'\t'"linked in $build")
    done < <(find "$build" -name link.txt -exec cat {} + | tr -s ' \t' '\n\n' | grep '^/' | sort -u)
done

# --- The packages the set-up gives: named, pulled in, or essential.

mapfile -t named < <(tools/setup-debian.sh --list --test --bench)
declare -A given=() named_set=() essential=()
for package in "${named[@]}"; do
    given[$package]=1
    named_set[$package]=1
done
while read -r package status is_essential; do
    if [[ $status == ii && $is_essential == yes ]]; then
        given[$package]=1
        essential[$package]=1
    fi
    if [[ -n ${named_set[$package]:-} && $status != ii ]]; then
        fail "tools/setup-debian.sh names $package, which is not installed: run tools/setup-debian.sh --test --bench"
    fi
    unset "named_set[$package]"
done < <(dpkg-query -W -f='${Package} ${db:Status-Abbrev} ${Essential}\n' 2>/dev/null)
for package in "${!named_set[@]}"; do
    fail "tools/setup-debian.sh names $package, which is not installed: run tools/setup-debian.sh --test --bench"
done

# What the named packages pull in, from one apt-cache call, kept in the first
# build folder until the package list or the installed packages change.
key=$( (printf '%s\n' "${named[@]}"; stat -c %Y /var/lib/dpkg/status) | sha256sum | cut -c1-16)
cache_file=
if ((${#builds[@]} > 0)) && [[ -d ${builds[0]} ]]; then
    cache_file="${builds[0]}/setup-check-depends.txt"
fi
if [[ -n $cache_file && -f $cache_file && $(head -n 1 "$cache_file") == "$key" ]]; then
    mapfile -t pulled < <(tail -n +2 "$cache_file")
else
    mapfile -t pulled < <(apt-cache depends --recurse --installed --no-recommends --no-suggests \
        --no-conflicts --no-breaks --no-replaces --no-enhances "${named[@]}" 2>/dev/null |
        grep -v '^ ' | sed 's/:.*//' | sort -u)
    if [[ -n $cache_file ]]; then
        (echo "$key"; printf '%s\n' "${pulled[@]}") >"$cache_file"
    fi
fi
for package in "${pulled[@]}"; do given[$package]=1; done

# --- Each file's package: one dpkg -S over every form of every path.

# The forms under which dpkg may know a path: as given, under the other half
# of the merged /usr (/bin and /usr/bin are one folder, but a package lists
# the one it ships), and the same for the file that a link leads to.
path_forms() {
    local path
    for path in "$1" "$(realpath -e "$1" 2>/dev/null || true)"; do
        [[ -n $path ]] || continue
        echo "$path"
        case "$path" in
            /usr/bin/* | /usr/sbin/* | /usr/lib/* | /usr/lib32/* | /usr/lib64/* | /usr/libx32/*)
                echo "${path#/usr}" ;;
            /bin/* | /sbin/* | /lib/* | /lib32/* | /lib64/* | /libx32/*)
                echo "/usr$path" ;;
        esac
    done
}
declare -A owners=() forms_of=()
for entry in "${checked[@]}"; do
    path=${entry%%$'\t'*}
    [[ -n ${forms_of[$path]:-} ]] || forms_of[$path]=$(path_forms "$path")
done
mapfile -t forms < <(printf '%s\n' "${forms_of[@]}" | sort -u)
if ((${#forms[@]} > 0)); then
    while IFS= read -r line; do
        [[ $line == "diversion by "* ]] && continue
        packages=${line%%: /*}
        path=/${line#*: /}
        owners[$path]=$(sed -E 's/:[a-z0-9_]+(,|$)/\1/g; s/, / /g' <<<"$packages")
    done < <(dpkg-query -S "${forms[@]}" 2>/dev/null || true)
fi

files=0
declare -A seen_packages=()
for entry in "${checked[@]}"; do
    path=${entry%%$'\t'*}
    what=${entry#*$'\t'}
    found=
    while IFS= read -r form; do
        if [[ -n ${owners[$form]:-} ]]; then
            found=${owners[$form]}
            break
        fi
    done <<<"${forms_of[$path]}"
    if [[ $what == unlisted:* ]]; then
        # A program that the sources start and the list lacks: fine only
        # when every Debian system has it.
        program=${what#unlisted:}
        essential_one=false
        for package in $found; do
            [[ -n ${essential[$package]:-} ]] && essential_one=true
        done
        if ! $essential_one; then
            fail "${unlisted[$program]} starts '$program' ($path${found:+, of ${found// /, }}), which the list" \
                "of programs in tools/check-setup.sh lacks: add it there (or to not_programs if that word is not a program started)"
        fi
        continue
    fi
    if [[ -z $found ]]; then
        fail "$path ($what) belongs to no Debian package: install it from Debian through tools/setup-debian.sh"
        continue
    fi
    ok=false
    for package in $found; do
        if [[ -n ${given[$package]:-} ]]; then
            ok=true
            seen_packages[$package]=1
            break
        fi
    done
    if ! $ok; then
        fail "$path ($what) belongs to ${found// /, }, which tools/setup-debian.sh neither names nor pulls in: add ${found%% *} to its list"
        continue
    fi
    files=$((files + 1))
done

if $failed; then
    exit 1
fi
echo "check-setup.sh: $files files and programs, from ${#seen_packages[@]} packages, all installed by tools/setup-debian.sh --test --bench"
