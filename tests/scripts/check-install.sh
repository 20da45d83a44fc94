#!/usr/bin/env bash
# Installs a built tree into a scratch DESTDIR under the prefix /usr, as a
# distribution package does, and checks what lands where: only the program
# in bin/, the instrument bank with the program's data, the desktop entry
# valid, the icon at the sizes a desktop picks from; and, with a bank, that
# the installed program started from there finds it.
#
#   check-install.sh <cmake> <build folder> <with-bank|without-bank>
#
# It installs what the build made and builds nothing itself.
set -euo pipefail
cmake=$1
build=$2
bank=$3
tests=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Resolved, as the program reads its own path.
scratch=$(cd "$(mktemp -d)" && pwd -P)
trap 'rm -rf "$scratch"' EXIT
if ! DESTDIR="$scratch/root" "$cmake" --install "$build" --prefix /usr >"$scratch/install.log" 2>&1; then
    cat "$scratch/install.log"
    echo "the install failed (is the program built?)"
    exit 1
fi
root=$scratch/root/usr
failed=0
fail() {
    echo "$*"
    failed=1
}

# Every file and link installed, against the expected list.
{
    echo bin/quorvane
    echo share/applications/quorvane.desktop
    for size in 48x48 128x128 256x256; do
        echo "share/icons/hicolor/$size/apps/quorvane.png"
    done
    for language in ca es fr; do
        echo "share/locale/$language/LC_MESSAGES/quorvane.mo"
    done
    echo share/mime/packages/quorvane.xml
    if [ "$bank" = with-bank ]; then
        echo share/quorvane/voices/Instruments.sf2
    fi
} | sort >"$scratch/expected"
if [ -n "$(find "$scratch/root" -mindepth 1 -maxdepth 1 ! -name usr)" ]; then
    fail "files installed outside the prefix:"
    find "$scratch/root" -mindepth 1 -maxdepth 1 ! -name usr
fi
(cd "$root" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort) >"$scratch/installed"
if ! diff -u "$scratch/expected" "$scratch/installed"; then
    fail "the installed files differ from the expected list (- expected, + installed)"
fi
if [ "$(ls -A "$root/bin")" != quorvane ]; then
    fail "bin/ holds more than the program: $(ls -A "$root/bin" | tr '\n' ' ')"
fi
if [ ! -x "$root/bin/quorvane" ]; then
    fail "bin/quorvane is not executable"
fi

# The program finds its bank at ../share/quorvane/voices from its folder.
if [ "$bank" = with-bank ]; then
    if [ ! -s "$root/bin/../share/quorvane/voices/Instruments.sf2" ]; then
        fail "no bank at ../share/quorvane/voices from the program's folder"
    elif [ "$(head -c 4 "$root/share/quorvane/voices/Instruments.sf2")" != RIFF ]; then
        fail "the installed bank is no RIFF file"
    fi
fi

if ! desktop-file-validate "$root/share/applications/quorvane.desktop"; then
    fail "desktop-file-validate refuses the installed entry"
fi
if ! grep -qx 'Icon=quorvane' "$root/share/applications/quorvane.desktop"; then
    fail "the desktop entry does not name the icon quorvane"
fi

# Each icon is a PNG of its folder's size.
for size in 48 128 256; do
    icon="$root/share/icons/hicolor/${size}x${size}/apps/quorvane.png"
    [ -f "$icon" ] || continue
    # The PNG signature, then the IHDR chunk: width and height, big-endian.
    read -r -a bytes <<<"$(od -An -v -tu1 -N24 "$icon" | tr '\n' ' ')"
    signature="${bytes[*]:0:8}"
    width=$(((bytes[16] << 24) | (bytes[17] << 16) | (bytes[18] << 8) | bytes[19]))
    height=$(((bytes[20] << 24) | (bytes[21] << 16) | (bytes[22] << 8) | bytes[23]))
    if [ "$signature" != "137 80 78 71 13 10 26 10" ]; then
        fail "${size}x${size}/apps/quorvane.png is no PNG"
    elif [ "$width" != "$size" ] || [ "$height" != "$size" ]; then
        fail "${size}x${size}/apps/quorvane.png is $width x $height pixels"
    fi
done

# The installed program, started from the prefix, finds its bank there. The
# bank it took shows in the files it opened: the places are tried in their
# order up to the first that holds a bank. The installed bank is the one the
# build made, which the playback tests load and play.
beside=$root/bin/voices/Instruments.sf2
installed=$root/share/quorvane/voices/Instruments.sf2
data=$scratch/data/quorvane/voices/Instruments.sf2

# Starts the installed program on an X server of its own, with the user's
# folders in the scratch folder and $XDG_DATA_DIRS naming the scratch data
# folder before the system's (where the toolkit finds its file types),
# until its first idle moment; writes what it tried, one place a line with
# "absent" or "opened", to $scratch/tried.
start_installed() {
    local run=$scratch/run
    rm -rf "$run"
    mkdir -p "$run/config/Tolmarin" "$run/machine" "$run/data-home" "$run/runtime"
    chmod 700 "$run/runtime"
    printf '[Settings]\nCheckForUpdates=0\n' >"$run/config/Tolmarin/Quorvane.conf"
    local status=0
    # The leak checker cannot run under a tracer; the editor's own tests
    # check for leaks. A start under the sanitizers and the tracer may take
    # minutes on a loaded machine: the limit only catches a hang.
    HOME=$run XDG_CONFIG_HOME=$run/config XDG_CONFIG_DIRS=$run/machine XDG_DATA_HOME=$run/data-home \
        XDG_RUNTIME_DIR=$run/runtime XDG_DATA_DIRS=$scratch/data:/usr/local/share:/usr/share \
        SDL_AUDIODRIVER=dummy QUORVANE_EXIT_AT_IDLE=1 \
        ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
        timeout 900 bash "$tests/common/own-display.sh" \
        strace -f -qq -e trace=open,openat -e signal=none -P "$beside" -P "$installed" -P "$data" \
        -o "$run/trace" "$root/bin/quorvane" </dev/null >"$run/output" 2>&1 || status=$?
    if [ "$status" != 0 ]; then
        cat "$run/output"
        fail "the installed program ended with status $status"
    fi
    sed -nE 's/^[0-9]+ +open(at)?\((AT_FDCWD, )?"([^"]*)".*\) = (-?[0-9]+).*$/\3 \4/p' "$run/trace" \
        >"$run/opens"
    sed -E 's/ -[0-9]+$/ absent/; s/ [0-9]+$/ opened/; / opened$/q' "$run/opens" >"$scratch/tried"
}

# Starts the installed program and checks that it tried the places listed,
# in their order, the last one the bank it opened.
expect_bank() {
    local description=$1
    shift
    start_installed
    printf '%s\n' "$@" >"$scratch/expected-tries"
    if ! diff -u "$scratch/expected-tries" "$scratch/tried"; then
        fail "$description: the installed program did not take the bank expected (- expected, + tried)"
    fi
}

if [ "$bank" = with-bank ] && [ -s "$installed" ]; then
    if ! command -v strace >/dev/null; then
        fail "strace (Debian package strace) is needed to see which bank the installed program takes"
    else
        mkdir -p "$(dirname "$data")"
        cp "$installed" "$data"
        expect_bank "as installed, with a bank in a data folder too" \
            "$beside absent" "$installed opened"
        mkdir -p "$(dirname "$beside")"
        cp "$installed" "$beside"
        expect_bank "with a bank in every place" "$beside opened"
        rm "$beside" "$installed"
        expect_bank "with a bank in a data folder only" \
            "$beside absent" "$installed absent" "$data opened"
    fi
fi

if [ "$failed" != 0 ]; then
    exit 1
fi
echo "the install holds the program, its data, its entry and its icons where they belong"
