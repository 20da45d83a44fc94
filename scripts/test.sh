#!/usr/bin/env bash
# Installs what is missing, checks that no source folder includes a layer
# above it, configures and builds the sanitizer test build, then runs every
# test. The shell's test programs each start an X server of their own.
# Line tables (-g1) are all the sanitizers' reports need, and they build in
# two thirds of the time full debugging information takes.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/install-deps.sh"
python3 "$root/scripts/check-includes.py" "$root"
build="$root/build/test"
cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DCMAKE_C_FLAGS_DEBUG="-g1 -O1" \
    -DQRV_SANITIZE=ON
jobs=${QRV_JOBS:-$(nproc)}
cmake --build "$build" --parallel "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_AUDIODRIVER=dummy
# Mesa's software rasteriser draws on the calling thread, and no shader-cache
# thread is started: such threads are still winding down when the leak
# checker stops the world at exit (the test programs say the same for
# themselves; the editor programs some tests start inherit it from here).
export LP_NUM_THREADS=0
export MESA_SHADER_CACHE_DISABLE=true
# Each program's whole run tells its cases which of them passed, so that a
# case starts its program again only where the whole run failed
# (tests/common/run-test.sh); a fresh folder for each run, so that no verdict
# outlives the build it was given for.
export QRV_TEST_RESULTS="$build/test-results/run-$$"
rm -rf "$build/test-results"
cd "$build"
ctest --output-on-failure --parallel "$jobs" "$@"
