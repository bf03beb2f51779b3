#!/bin/sh
# Runs the card list's drag test of ui_tests on a private X server, where a drag runs its own
# event loop (the offscreen platform never starts one).
# Usage: drag_xvfb.sh <path to ui_tests>. Exits 77 (skipped) when Xvfb is missing.
set -u

ui_tests=$1

if ! command -v Xvfb >/dev/null 2>&1; then
    echo "skipped: Xvfb is not installed"
    exit 77
fi

. "$(dirname "$0")/../../support/private_xvfb.sh"
trap xvfb_stop EXIT
xvfb_start || exit 1

log=$(DISPLAY=$display QT_QPA_PLATFORM=xcb "$ui_tests" --gtest_filter='ContentViewTest.ARowWhoseCardGoesWhileItIsDraggedLastsUntilTheDragEnds' 2>&1)
status=$?
echo "$log"
# A test that skipped itself here proves nothing: count it as a failure.
if [ $status -eq 0 ] && ! echo "$log" | grep -q 'PASSED.*1 test'; then
    echo "the drag test did not run"
    status=1
fi
exit $status
