# Sourced by the end-to-end scripts: a private X server with a tray host, the real program in a
# home of its own with its push server on a free port, and the checks every walk ends with.
# The script sets $program and $shots first, and may set $failure_shot (a screenshot taken when
# a stage fails).

# Exits 77 (skipped) unless every tool named is installed.
e2e_need() {
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "skipped: $tool is not installed"
            exit 77
        fi
    done
}

home=$(mktemp -d)
mkdir -p "$home/.config/quillpane" "$home/run" "$shots"
chmod 700 "$home/run"
pids=""
program_pid=
. "$(dirname "$0")/../support/private_xvfb.sh"
. "$(dirname "$0")/../support/sanitizer_logs.sh"

# True once the program has ended (a process that has ended but is not yet waited for counts).
program_ended() {
    state=$(sed 's/.*) //' "/proc/$program_pid/stat" 2>/dev/null | cut -c1)
    [ -z "$state" ] || [ "$state" = Z ]
}

# Ends the program as a logout would (SIGTERM) and waits for it, so that its shutdown, and its
# sanitizers' checks at exit, have run before their reports are read. Fails when it does not end
# within a minute, or ends with an error.
stop_program() {
    [ -n "$program_pid" ] || return 0
    kill "$program_pid" 2>/dev/null
    stop_failed=
    if ! wait_for 60 program_ended; then
        echo "FAILED: the program did not end within a minute of SIGTERM"
        kill -KILL "$program_pid" 2>/dev/null
        stop_failed=1
    fi
    wait "$program_pid"
    program_status=$?
    program_pid=
    if [ -z "$stop_failed" ] && [ "$program_status" != 0 ]; then
        echo "FAILED: the program ended with status $program_status after SIGTERM"
        stop_failed=1
    fi
    [ -z "$stop_failed" ] && return 0
    [ -f "$home/program.log" ] && tail -20 "$home/program.log"
    return 1
}

cleanup() {
    cleanup_failed=
    # The program first, while its X server and tray host are still there.
    stop_program || cleanup_failed=1
    for pid in $pids; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
    xvfb_stop
    rm -rf "$home"
    sanitizer_logs_check || cleanup_failed=1
    [ -z "$cleanup_failed" ] || exit 1
}
trap cleanup EXIT

fail() {
    echo "FAILED at stage: $1"
    [ -n "${DISPLAY:-}" ] && [ -n "${failure_shot:-}" ] && import -window root "$failure_shot" 2>/dev/null
    [ -f "$home/program.log" ] && tail -20 "$home/program.log"
    exit 1
}

# Waits up to $1 seconds for the command in the remaining arguments to succeed.
wait_for() {
    limit=$1
    shift
    tries=$((limit * 10))
    while [ $tries -gt 0 ]; do
        "$@" >/dev/null 2>&1 && return 0
        tries=$((tries - 1))
        sleep 0.1
    done
    return 1
}

# Runs the program in its home, in place of the shell that calls this (exec): started in the
# background, the job is then the program itself and $! its own pid, where a shell of the job's
# own would otherwise stand between (dash runs a function in the background in a subshell), and
# a signal to $! would end only that shell. In the foreground, call it in a subshell.
run_program() {
    exec env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME \
        HOME="$home" XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=xcb "$program" "$@"
}

# Starts the program in the background, its output in $home/program.log; the EXIT trap stops it.
e2e_start_program() {
    run_program >"$home/program.log" 2>&1 &
    program_pid=$!
}

# Starts the X server, the tray host and the program with its push server on a free port, the
# settings in $1 (JSON members) added; sets $port and $base once the server answers.
e2e_start() {
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    printf '{"localPushServerEnabled":true,"localPushHttpPort":%s%s}' "$port" "${1:+,$1}" \
        >"$home/.config/quillpane/defaults.json"
    xvfb_start || fail "start the X server"
    DISPLAY=$display
    export DISPLAY
    trayer --edge top --align right --widthtype request --height 32 >/dev/null 2>&1 &
    pids="$pids $!"
    e2e_start_program
    base="http://127.0.0.1:$port"
    wait_for 30 curl -sf "$base/health" || fail "push server up on port $port"
}

# The id of the first viewable window titled exactly $1 (a regular expression), waiting up to
# $2 seconds.
window_named() {
    timeout "$2" xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -1
}

# The tray icon: the program's small window inside the tray host along the top of the screen.
tray_icon() {
    for w in $(xdotool search --onlyvisible --class '^quillpane$' 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
        if [ "$Y" -lt 10 ] && [ "$HEIGHT" -ge 16 ] && [ "$HEIGHT" -le 64 ]; then
            echo "$w"
            return 0
        fi
    done
    return 1
}

# True while the program shows a popup menu (a viewable, override-redirect window of its own).
menu_shown() {
    for w in $(xdotool search --onlyvisible --class '^quillpane$' 2>/dev/null); do
        xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' || continue
        eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
        [ "$WIDTH" -ge 100 ] && [ "$HEIGHT" -ge 60 ] && [ "$HEIGHT" -le 400 ] && return 0
    done
    return 1
}

# A checksum of what window $1 shows in the area $2 (WxH+X+Y).
area() {
    import -window "$1" -crop "$2" rgb:- 2>/dev/null | md5sum
}

# Clicks window $1 at $2 $3 and waits until its area $4 shows something else.
click_until_changed() {
    before=$(area "$1" "$4")
    xdotool mousemove --window "$1" "$2" "$3" click 1
    wait_for 10 sh -c "[ \"\$(import -window $1 -crop $4 rgb:- 2>/dev/null | md5sum)\" != '$before' ]"
}

# Opens the tray icon's menu (About, Settings..., ...). A right click may open none the first
# time: it clicks again.
e2e_tray_menu() {
    wait_for 20 tray_icon || fail "tray icon embedded in the tray host"
    icon=$(tray_icon)
    for attempt in 1 2 3; do
        xdotool mousemove --window "$icon" 8 8 click 3
        wait_for 5 menu_shown && return 0
    done
    fail "tray menu opened by a right click"
}

# "Settings..." from the open tray menu; sets $settings to the settings window, focused.
e2e_settings_from_menu() {
    xdotool key Down Down Return
    settings=$(window_named 'Quillpane Settings' 20)
    [ -n "$settings" ] || fail "the settings window opened by Settings..."
    xdotool windowfocus --sync "$settings" 2>/dev/null
}

read_card() {
    curl -sf -X POST -H 'Content-Type: application/json' -H 'Accept: application/json, text/event-stream' \
        -d '{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"read_card","arguments":{"card":"e2e-card"}}}' \
        "$base/mcp"
}

# Other programs feed the new card: a push over HTTP, then the card list and MCP read it back.
e2e_push_and_read_back() {
    curl -sf -X POST -H 'Content-Type: application/json' -d '{"value":42}' "$base/push/e2e-card" >/dev/null ||
        fail "push a value to /push/e2e-card"
    curl -sf "$base/cards" | grep -q '"e2e-card"' || fail "GET /cards lists e2e-card"
    read_card_has_value() { read_card | grep -q 42; }
    wait_for 10 read_card_has_value || { read_card; echo; fail "MCP read_card gives the value 42"; }
}
