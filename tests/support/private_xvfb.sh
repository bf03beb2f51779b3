# Sourced by the test scripts that need an X server: starts one of the script's own on the
# display number Xvfb picks and reports itself, so scripts that run at once (and other
# users' servers) never meet on one number, as a number guessed from the lock files can.
# xvfb_start sets $display (":N") or fails; xvfb_stop ends the server. Both are safe to call
# again; the caller's EXIT trap should call xvfb_stop. The server never resets when its last
# client leaves: a client that connects during a reset cannot open the display.

xvfb_pid=
xvfb_start() {
    xvfb_fifo_dir=$(mktemp -d) || return 1
    mkfifo "$xvfb_fifo_dir/display" || return 1
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$xvfb_fifo_dir/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    # The number comes once the server listens; an end of file if it could not start.
    number=
    read -r number <"$xvfb_fifo_dir/display"
    rm -rf "$xvfb_fifo_dir"
    if [ -z "$number" ]; then
        echo "Xvfb did not start"
        xvfb_stop
        return 1
    fi
    display=":$number"
}

xvfb_stop() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
        xvfb_pid=
    fi
}
