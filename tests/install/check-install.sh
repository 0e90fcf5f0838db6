#!/usr/bin/env bash
# Installs the built program into a temporary root and checks the installed tree:
# program, desktop entry, icons and metainfo, all valid; then starts the installed
# program from its read-only place and checks that its data lands in the user's
# data folder and not beside the program.
set -euo pipefail
build=${1:?build folder}
root=$(mktemp -d)
trap 'chmod -R u+w "$root"; rm -rf "$root"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

DESTDIR="$root/dest" cmake --install "$build" --prefix /usr >/dev/null
prefix="$root/dest/usr"
for f in bin/kickclock share/applications/kickclock.desktop \
         share/metainfo/de.vandolt.kickclock.metainfo.xml \
         share/icons/hicolor/scalable/apps/kickclock.svg \
         share/icons/hicolor/48x48/apps/kickclock.png \
         share/icons/hicolor/128x128/apps/kickclock.png; do
    [ -e "$prefix/$f" ] || fail "$f is not installed"
done
[ -x "$prefix/bin/kickclock" ] || fail "the program is not executable"
desktop-file-validate "$prefix/share/applications/kickclock.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$prefix/share/metainfo/de.vandolt.kickclock.metainfo.xml" >/dev/null \
    || fail "metainfo"
for size in 48 128; do
    file "$prefix/share/icons/hicolor/${size}x${size}/apps/kickclock.png" | grep -q "$size x $size" \
        || fail "icon $size is not $size x $size"
done

chmod -R a-w "$root/dest"
home="$root/home"
mkdir -p "$home/runtime" && chmod 700 "$home/runtime"
set +e
env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" \
    QT_QPA_PLATFORM=offscreen timeout 8 "$prefix/bin/kickclock" >/dev/null 2>&1
set -e
[ -f "$home/data/VANDOLT/kickclock/kickclock.db" ] || fail "no database in the user's data folder"
[ ! -e "$prefix/bin/kickclock.db" ] || fail "a database was written beside the installed program"
[ ! -e "$prefix/bin/kickclock.INI" ] || fail "an INI file was written beside the installed program"
echo "installed tree ok"
