#!/usr/bin/env bash
# Starts a test program for CTest: its whole run (all its cases in one
# process), one of its cases, or the listing of its cases.
#
#   run-test.sh [--own-display] program arguments...
#
# --own-display runs the program on an X server of its own (own-display.sh).
#
# Each case is a CTest test of its own, so that a failure is named by its
# case; starting a sanitized program for every case, though, costs more than
# most cases take. When QRV_TEST_RESULTS names a folder (scripts/test.sh
# makes a fresh one for each run), the whole run, which CTest runs before the
# program's cases, writes there the cases it passed and skipped, provided
# that it ended well; a case then reports the whole run's verdict instead of
# starting the program again. A whole run that fails (a case failing, a
# crash, a leak found at the end) writes nothing, so every case of that
# program then runs alone and the failure is named by its case; a case that
# fails only in the whole run shows that an earlier case left something
# behind. A program that runs whole in parts (QRV_TEST_PART names the part,
# GoogleTest's shard variables choose its cases) writes a list for each
# part, and a case looks in all of them: where one part failed, only its
# cases run alone. Without QRV_TEST_RESULTS every case runs alone, as
# `ctest -R` in the build folder does.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
runner=()
if [ "${1:-}" = "--own-display" ]; then
    runner=(bash "$here/own-display.sh")
    shift
fi
program=$1
name=$(basename "$program")

filter=
for argument in "$@"; do
    case $argument in
        --gtest_list_tests) exec "$@" ;;
        --gtest_filter=*) filter=${argument#--gtest_filter=} ;;
    esac
done

results=${QRV_TEST_RESULTS:-}
if [ -z "$results" ]; then
    exec "${runner[@]}" "$@"
fi

if [ -n "${QRV_TEST_WHOLE_PROGRAM:-}" ] && [ -z "$filter" ]; then
    mkdir -p "$results"
    # The lists of a part are named by it: <program>.<part>.passed.
    name=$name${QRV_TEST_PART:+.$QRV_TEST_PART}
    rm -f "$results/$name.passed" "$results/$name.skipped"
    output="$results/$name.output"
    # The program's output goes to CTest as it comes, and into a file from
    # which the verdicts are read.
    "${runner[@]}" "$@" 2>&1 | tee "$output"
    status=${PIPESTATUS[0]}
    if [ "$status" -eq 0 ]; then
        sed -n 's/^\[       OK \] \([^ ]*\) ([0-9]* ms)$/\1/p' "$output" > "$results/$name.passed.new"
        sed -n 's/^\[  SKIPPED \] \([^ ]*\) ([0-9]* ms)$/\1/p' "$output" > "$results/$name.skipped.new"
        mv "$results/$name.skipped.new" "$results/$name.skipped"
        mv "$results/$name.passed.new" "$results/$name.passed"
    else
        echo "run-test.sh: the whole run of $name failed (status $status): each of its cases runs alone"
    fi
    rm -f "$output"
    exit "$status"
fi

# One case, by its exact name (no pattern): the whole run's verdict, where
# there is one.
if [ -n "$filter" ] && [[ "$filter" != *[*?:-]* ]]; then
    for list in "$results/$name".passed "$results/$name".*.passed; do
        if [ -f "$list" ] && grep -qxF -- "$filter" "$list"; then
            echo "[       OK ] $filter: passed in the whole run of $name"
            exit 0
        fi
    done
    for list in "$results/$name".skipped "$results/$name".*.skipped; do
        if [ -f "$list" ] && grep -qxF -- "$filter" "$list"; then
            echo "[  SKIPPED ] $filter: skipped in the whole run of $name"
            exit 0
        fi
    done
fi
exec "${runner[@]}" "$@"
