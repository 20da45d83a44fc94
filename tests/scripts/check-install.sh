#!/usr/bin/env bash
# Installs a built tree into a scratch DESTDIR under the prefix /usr, as a
# distribution package does, and checks what lands where: only the program
# in bin/, the instrument bank with the program's data, the desktop entry
# valid, the icon at the sizes a desktop picks from.
#
#   check-install.sh <cmake> <build folder> <with-bank|without-bank>
#
# It installs what the build made and builds nothing itself.
set -euo pipefail
cmake=$1
build=$2
bank=$3
scratch=$(mktemp -d)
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

if [ "$failed" != 0 ]; then
    exit 1
fi
echo "the install holds the program, its data, its entry and its icons where they belong"
