#!/bin/sh
# Runs the tray test of app_tests on a private X server with a tray host.
# Usage: tray_xvfb.sh <path to app_tests>. Exits 77 (skipped) when Xvfb or trayer is missing.
set -u

app_tests=$1

if [ "${2:-}" = "--inside" ]; then
    # Inside xvfb-run: start the tray host, run the test, stop the host we started.
    trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
    trayer_pid=$!
    log=$(QT_QPA_PLATFORM=xcb QUILLPANE_TRAY_HOST=trayer "$app_tests" --gtest_filter='TrayUnderX11Test.*' 2>&1)
    status=$?
    echo "$log"
    # A test that skipped itself here proves nothing: count it as a failure.
    if [ $status -eq 0 ] && ! echo "$log" | grep -q 'PASSED.*1 test'; then
        echo "the tray test did not run"
        status=1
    fi
    kill "$trayer_pid" 2>/dev/null
    wait "$trayer_pid" 2>/dev/null
    exit $status
fi

for tool in xvfb-run Xvfb trayer; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done

exec xvfb-run -a -s "-screen 0 1280x800x24" sh "$0" "$app_tests" --inside
