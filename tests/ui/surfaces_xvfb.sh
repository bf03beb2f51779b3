#!/bin/sh
# Runs the surface tests of ui_tests on a private X server of their own
# (tests/support/private_xvfb.sh), with the real pointer moved by xdotool.
# Usage: surfaces_xvfb.sh <path to ui_tests>. Exits 77 (skipped) when a tool is missing.
set -u

ui_tests=$1

for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done

. "$(dirname "$0")/../support/private_xvfb.sh"
scratch=$(mktemp -d)
trap 'xvfb_stop; rm -rf "$scratch"' EXIT
xvfb_start || exit 1

run_tests() {
    log=$(env DISPLAY="$display" QT_QPA_PLATFORM=xcb QUILLPANE_SURFACES_X11=1 ${2:+QUILLPANE_SURFACES_WM=$2} \
          ${QUILLPANE_SURFACES_DOCK:+QUILLPANE_SURFACES_DOCK=$QUILLPANE_SURFACES_DOCK} "$ui_tests" --gtest_filter='SurfacesUnderX11.*' 2>&1)
    result=$?
    echo "$log"
    # A run where everything skipped itself proves nothing.
    if [ $result -eq 0 ] && ! echo "$log" | grep -q "PASSED.*${3:-2} tests"; then
        echo "the surface tests did not run ($1)"
        result=1
    fi
    return $result
}

status=0
run_tests "no window manager" || status=1
# Again under a window manager, which takes the panel's move itself.
if command -v openbox >/dev/null 2>&1; then
    # Its log and settings go to a home of its own, not the tests' one.
    mkdir -p "$scratch/home"
    env DISPLAY="$display" HOME="$scratch/home" XDG_CACHE_HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home" \
        openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    until DISPLAY="$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
        kill -0 "$wm" 2>/dev/null || break
        sleep 0.1
    done
    # And a tray panel along the top that keeps its band, as a desktop's panel does.
    dock=
    if command -v trayer >/dev/null 2>&1; then
        env DISPLAY="$display" trayer --edge top --align right --widthtype request --height 24 \
            --SetDockType true --SetPartialStrut true --transparent false >/dev/null 2>&1 &
        dock=$!
    fi
    QUILLPANE_SURFACES_DOCK=${dock:+24} run_tests "openbox" openbox ${dock:+3} || status=1
    [ -n "$dock" ] && kill "$dock" 2>/dev/null && wait "$dock" 2>/dev/null
    kill "$wm" 2>/dev/null
    wait "$wm" 2>/dev/null
fi
exit $status
