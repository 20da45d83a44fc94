#!/usr/bin/env bash
# Runs a shell test program on an X server of its own, so that no window of
# another test can take its pointer, its keys or its focus, and tests run in
# parallel without waiting for each other. Xvfb chooses a free display
# number itself (-displayfd), so parallel starts never race for one. It
# never resets: a server resets when its last client leaves, and a client
# connecting in that moment is closed, which a program sees as a display
# that cannot be opened.
# Listing the test cases needs no display.
set -u
for argument in "$@"; do
    if [ "$argument" = "--gtest_list_tests" ]; then
        exec "$@"
    fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/qrv-display-XXXXXX")
server=
program=
cleanup() {
    for process in $program $server; do
        kill "$process" 2>/dev/null
        wait "$process" 2>/dev/null
    done
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$scratch/display" 2>"$scratch/log" &
server=$!
# The server writes its display number once it accepts connections; on a
# loaded machine that may take a while.
waited_from=$SECONDS
while [ $((SECONDS - waited_from)) -lt 120 ]; do
    [ -s "$scratch/display" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
done
if [ ! -s "$scratch/display" ]; then
    echo "own-display.sh: Xvfb did not start within $((SECONDS - waited_from)) s" >&2
    cat "$scratch/log" >&2
    exit 1
fi
export DISPLAY=":$(head -n 1 "$scratch/display")"
unset XAUTHORITY
# In the background, so that a TERM from a test driver's time limit ends
# the program and the server at once.
"$@" &
program=$!
wait "$program"
status=$?
program=
exit "$status"
