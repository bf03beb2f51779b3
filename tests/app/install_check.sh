#!/bin/sh
# Installs the build into a temporary prefix and checks what a desktop finds there.
# Usage: install_check.sh <build dir>. Exits 77 (skipped) when desktop-file-validate is missing.
set -u

build=$1
if ! command -v desktop-file-validate >/dev/null 2>&1; then
    echo "skipped: desktop-file-validate is not installed (desktop-file-utils)"
    exit 77
fi

scratch=$(mktemp -d)
program_pid=
. "$(dirname "$0")/../support/sanitizer_logs.sh"
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
    rm -rf "$scratch"
    sanitizer_logs_check || exit 1
}
trap cleanup EXIT
fail() {
    echo "install check: $*" >&2
    exit 1
}

prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"

[ -x "$prefix/bin/quillpane" ] || fail "no program in bin/"
entry="$prefix/share/applications/com.quillpane.Quillpane.desktop"
[ -f "$entry" ] || fail "no desktop entry"
desktop-file-validate "$entry" || fail "the desktop entry does not validate"
for key in 'Name=Quillpane' 'Categories=Utility;Monitor;' 'StartupNotify=true' 'Icon=com.quillpane.Quillpane' \
    'X-GNOME-Autostart-enabled=true'; do
    grep -qxF "$key" "$entry" || fail "the desktop entry lacks $key"
done
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
[ -x "$prefix/bin/$exec_name" ] || fail "Exec=$exec_name is not the installed program"

icons="$prefix/share/icons/hicolor"
[ -f "$icons/scalable/apps/com.quillpane.Quillpane.svg" ] || fail "no scalable icon"
for size in 48 128; do
    png="$icons/${size}x${size}/apps/com.quillpane.Quillpane.png"
    [ -f "$png" ] || fail "no ${size}px icon"
    # The PNG header's width and height.
    got=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]) if d[:8]==b"\x89PNG\r\n\x1a\n" else "not a png")' "$png")
    [ "$got" = "${size}x${size}" ] || fail "the ${size}px icon is $got"
done

"$prefix/bin/quillpane" --version | grep -q '^Quillpane ' || fail "the installed program does not start"

# Launch at login, switched on in a fresh home: the autostart entry names the installed program.
home="$scratch/home"
mkdir -p "$home/.config/quillpane" "$scratch/run"
chmod 700 "$scratch/run"
printf '{"launchAtLogin": true}\n' >"$home/.config/quillpane/defaults.json"
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME -u DISPLAY -u WAYLAND_DISPLAY \
    HOME="$home" XDG_RUNTIME_DIR="$scratch/run" QT_QPA_PLATFORM=offscreen \
    "$prefix/bin/quillpane" >"$scratch/log" 2>&1 &
program_pid=$!
autostart="$home/.config/autostart/quillpane.desktop"
tries=0
# Waits up to a minute, ending as soon as the entry is there: a busy machine starts slowly.
while [ ! -s "$autostart" ] && [ $tries -lt 600 ]; do
    sleep 0.1
    tries=$((tries + 1))
done
kill "$program_pid" 2>/dev/null
wait "$program_pid" 2>/dev/null
program_pid=
[ -s "$autostart" ] || { cat "$scratch/log"; fail "no autostart entry was written"; }
desktop-file-validate "$autostart" || fail "the autostart entry does not validate"
grep -qxF "Exec=\"$prefix/bin/quillpane\"" "$autostart" || { cat "$autostart"; fail "the autostart entry does not start the installed program"; }
grep -qxF 'X-GNOME-Autostart-enabled=true' "$autostart" || fail "the autostart entry is not enabled"
grep -qxF 'Icon=com.quillpane.Quillpane' "$autostart" || fail "the autostart entry has no icon"
echo "install check passed"
