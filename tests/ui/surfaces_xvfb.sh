#!/bin/sh
# Runs the surface tests of ui_tests on a private X server of their own (the display number is
# the one Xvfb picks and reports), with the real pointer moved by xdotool.
# Usage: surfaces_xvfb.sh <tests binary> <gtest filter> <number of tests>. Exits 77 (skipped)
# when a tool is missing.
set -u

tests=$1
filter=$2
count=$3

for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done

fifo_dir=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$fifo_dir"' EXIT
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fifo_dir/display" >/dev/null 2>&1 &
xvfb=$!
read -r display <"$fifo_dir/display"
if [ -z "$display" ]; then
    echo "Xvfb did not start"
    exit 1
fi

log=$(DISPLAY=":$display" QT_QPA_PLATFORM=xcb QUILLPANE_SURFACES_X11=1 "$tests" --gtest_filter="$filter" 2>&1)
status=$?
echo "$log"
# A run where everything skipped itself proves nothing.
if [ $status -eq 0 ] && ! echo "$log" | grep -q "PASSED.* $count test"; then
    echo "the surface tests did not run"
    status=1
fi
exit $status
