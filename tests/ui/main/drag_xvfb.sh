#!/bin/sh
# Runs the card list's drag test of ui_tests on a private X server, where a drag runs its own
# event loop (the offscreen platform never starts one).
# Usage: drag_xvfb.sh <path to ui_tests>. Exits 77 (skipped) when Xvfb is missing.
set -u

ui_tests=$1

if [ "${2:-}" = "--inside" ]; then
    log=$(QT_QPA_PLATFORM=xcb "$ui_tests" --gtest_filter='ContentViewTest.ARowWhoseCardGoesWhileItIsDraggedLastsUntilTheDragEnds' 2>&1)
    status=$?
    echo "$log"
    # A test that skipped itself here proves nothing: count it as a failure.
    if [ $status -eq 0 ] && ! echo "$log" | grep -q 'PASSED.*1 test'; then
        echo "the drag test did not run"
        status=1
    fi
    exit $status
fi

for tool in xvfb-run Xvfb; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done

exec xvfb-run -a -s "-screen 0 1280x800x24" sh "$0" "$ui_tests" --inside
