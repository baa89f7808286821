#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tools/fuzz.sh [--grow] [seconds-per-target] [target...]   (default 60, all)
#
# Builds the libFuzzer targets with clang in build-fuzz, replays every input
# kept in fuzz/regressions/<target>/, then fuzzes each target for the given
# time from its corpus in fuzz/corpus/<target>/. The fuzzers work on a copy of
# the corpus, so a plain run adds no file to the checkout. With --grow, the
# inputs that a run found and that reach code the kept corpus does not are
# merged into fuzz/corpus/<target>/ (libFuzzer's -merge keeps only those), so
# that the short runs of the test command start from the coverage a long run
# reached; commit them. Exits non-zero when any input crashes or breaks an
# invariant; the input is then kept under build-fuzz/artifacts/<target>/ to
# be added to fuzz/regressions/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

usage="usage: tools/fuzz.sh [--grow] [seconds-per-target] [target...]"
all_targets=(inifile maskmatch pathshorten filedate journal mediadate)
grow=false
if [[ "${1:-}" == "--grow" ]]; then
    grow=true
    shift
fi
seconds=${1:-60}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "$usage" >&2
    exit 2
fi
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
    targets=("${all_targets[@]}")
fi
for target in "${targets[@]}"; do
    if [[ ! " ${all_targets[*]} " == *" $target "* ]]; then
        echo "tools/fuzz.sh: no fuzz target '$target' (${all_targets[*]})" >&2
        exit 2
    fi
done

compiler=""
for candidate in clang++ clang++-14; do
    if command -v "$candidate" >/dev/null; then
        compiler=$(command -v "$candidate")
        break
    fi
done
if [[ -z "$compiler" ]]; then
    echo "tools/fuzz.sh: clang++ is missing (tools/setup-debian.sh --test installs it)" >&2
    exit 2
fi

build=build-fuzz
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSTAMPKIN_BUILD_FUZZ=ON -DSTAMPKIN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target "${targets[@]/#/fuzz_}"

# Every INI input rewrites its file three times, each flushed to disk: a
# memory-backed folder, where there is one, makes that run twice as fast.
scratch=${TMPDIR:-/tmp}
if [[ -d /dev/shm && -w /dev/shm ]]; then
    scratch=/dev/shm
fi
work=$(mktemp -d "$scratch/stampkin-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The INI target makes its file in a temporary folder; one that a crash
# leaves behind goes with this one.
mkdir "$work/tmp"
export TMPDIR="$work/tmp"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

failed=()
for target in "${targets[@]}"; do
    fuzzer="$build/fuzz/fuzz_$target"
    artifacts="$build/artifacts/$target"
    mkdir -p "$artifacts"

    regressions=()
    if [[ -d "fuzz/regressions/$target" ]]; then
        while IFS= read -r -d '' input; do
            regressions+=("$input")
        done < <(find "fuzz/regressions/$target" -type f -print0 | sort -z)
    fi
    if ((${#regressions[@]} > 0)); then
        echo "== $target: replaying ${#regressions[@]} kept input(s)"
        if ! "$fuzzer" -artifact_prefix="$artifacts/" "${regressions[@]}" >"$work/$target-replay.log" 2>&1; then
            cat "$work/$target-replay.log" >&2
            echo "== $target: a kept input fails again" >&2
            failed+=("$target (regression)")
            continue
        fi
    fi

    corpus="$work/corpus-$target"
    mkdir "$corpus"
    cp -R "fuzz/corpus/$target/." "$corpus/"
    options=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1
             -artifact_prefix="$artifacts/")
    if [[ -f "fuzz/$target.dict" ]]; then
        options+=(-dict="fuzz/$target.dict")
    fi
    echo "== $target: fuzzing for ${seconds}s"
    if ! "$fuzzer" "${options[@]}" "$corpus" >"$work/$target.log" 2>&1; then
        tail -n 60 "$work/$target.log" >&2
        echo "== $target: crashed; the input is in $artifacts/" >&2
        failed+=("$target")
        continue
    fi
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)|^#[0-9]+.*DONE' "$work/$target.log" || true
    if $grow; then
        # The kept corpus stays as it is; only inputs with new coverage join it.
        kept="fuzz/corpus/$target"
        before=$(find "$kept" -type f | wc -l)
        "$fuzzer" -merge=1 "${options[@]:1}" "$kept" "$corpus" >"$work/$target-merge.log" 2>&1
        echo "== $target: kept corpus grew from $before to $(find "$kept" -type f | wc -l) inputs"
    fi
done

if ((${#failed[@]} > 0)); then
    echo "Fuzzing failed: ${failed[*]}" >&2
    exit 1
fi
echo "Fuzzing passed: ${targets[*]}"
