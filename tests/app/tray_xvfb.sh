#!/bin/sh
# Runs the tray tests of app_tests on private X servers (tests/support/private_xvfb.sh): with a
# tray host that is already running (trayer), the same under a compositor (xcompmgr), and with
# no tray host at all.
# Usage: tray_xvfb.sh <path to app_tests>. Exits 77 (skipped) when a tool is missing.
set -u

app_tests=$1

run_inside() {
    # $1: what runs beside the test ("trayer", "trayer+xcompmgr" or "none").
    pids=""
    case $1 in
    trayer*)
        trayer --edge top --align right --widthtype request --height 32 >/dev/null 2>&1 &
        pids="$pids $!" ;;
    esac
    case $1 in
    *xcompmgr)
        xcompmgr >/dev/null 2>&1 &
        pids="$pids $!"
        compositor=1 ;;
    *) compositor= ;;
    esac
    host=trayer
    [ "$1" = none ] && host=none
    log=$(env QT_QPA_PLATFORM=xcb QUILLPANE_TRAY_HOST=$host QUILLPANE_TRAY_HOST_SIZE=32 \
          ${compositor:+QUILLPANE_COMPOSITOR=xcompmgr} "$app_tests" --gtest_filter='TrayUnderX11Test.*' 2>&1)
    status=$?
    echo "$log"
    # A run where everything skipped itself proves nothing: count it as a failure.
    if [ $status -eq 0 ] && ! echo "$log" | grep -q 'PASSED.*1 test'; then
        echo "the tray test did not run ($1)"
        status=1
    fi
    for pid in $pids; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
    return $status
}

for tool in Xvfb trayer xcompmgr xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done

. "$(dirname "$0")/../support/private_xvfb.sh"
trap xvfb_stop EXIT

# Each setting on a fresh server.
status=0
for setting in trayer trayer+xcompmgr none; do
    if xvfb_start; then
        DISPLAY=$display
        export DISPLAY
        run_inside "$setting" || status=1
    else
        status=1
    fi
    xvfb_stop
done
exit $status
