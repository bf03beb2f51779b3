#!/bin/sh
# A user adds a push card from the main window of the real program, and other programs feed it:
# under a private X server with a tray host, the program runs in a home of its own with its push
# server on a free port. xdotool opens the main window, presses Ctrl+N, chooses "Push", types the
# name and presses Return; curl then pushes a value and reads it back over HTTP and MCP.
# Usage: add_push_card_from_main_window.sh <path to quillpane> <folder for screenshots>.
# Exits 77 (skipped) when a tool is missing.
set -u

program=$1
shots=$2

for tool in Xvfb trayer xdotool curl import python3; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done

home=$(mktemp -d)
mkdir -p "$home/.config/quillpane" "$home/run" "$shots"
chmod 700 "$home/run"
pids=""
. "$(dirname "$0")/../support/private_xvfb.sh"
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
    xvfb_stop
    rm -rf "$home"
}
trap cleanup EXIT

fail() {
    echo "FAILED at stage: $1"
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

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# With hide-on-click-outside on: the sheet and its dialogs belong to the program, so the main
# window stays while they show.
printf '{"localPushServerEnabled":true,"localPushHttpPort":%s,"hideOnClickOutside":true}' "$port" \
    >"$home/.config/quillpane/defaults.json"

xvfb_start || fail "start the X server"
DISPLAY=$display
export DISPLAY
trayer --edge top --align right --widthtype request --height 32 >/dev/null 2>&1 &
pids="$pids $!"

run_program() {
    env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME \
        HOME="$home" XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=xcb "$program" "$@"
}
run_program >"$home/program.log" 2>&1 &
pids="$pids $!"
base="http://127.0.0.1:$port"
wait_for 30 curl -sf "$base/health" || fail "push server up on port $port"

# The running copy shows its main window when asked.
run_program --toggle-main-window >/dev/null 2>&1 || fail "ask the running copy for its main window"
main=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quillpane$' | head -1)
[ -n "$main" ] || fail "main window shown"
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
xdotool key --window "$main" ctrl+n
sheet=$(timeout 20 xdotool search --sync --onlyvisible --name '^Add Card$' | head -1)
[ -n "$sheet" ] || fail "the add sheet opened by Ctrl+N"

# The sheet is 520 x 720: the "Push" tile, then the name field below the card type.
# Without a window manager the keyboard follows the X focus, and the program learns of it a
# moment later: keys sent before it has are lost. So the typing is repeated (all of the field
# replaced) until the card is saved, a few times at most.
xdotool windowfocus --sync "$sheet" || fail "keyboard focus on the sheet"
xdotool mousemove --window "$sheet" 364 190 click 1
saved=
for attempt in 1 2 3; do
    xdotool windowfocus --sync "$sheet" 2>/dev/null
    xdotool mousemove --window "$sheet" 250 361 click 1
    xdotool key ctrl+a
    xdotool type --delay 20 "E2E Card"
    [ $attempt = 1 ] && import -window "$sheet" "$shots/add_push_card_sheet.png" 2>/dev/null
    xdotool key Return
    if wait_for 5 grep -q '"e2e-card"' "$home/.config/quillpane/defaults.json"; then
        saved=1
        break
    fi
done
[ -n "$saved" ] || {
    import -window root "$shots/add_push_card_failed.png" 2>/dev/null
    fail "card saved to defaults.json"
}
timeout 10 sh -c "while xdotool search --onlyvisible --name '^Add Card\$' >/dev/null 2>&1; do sleep 0.1; done" ||
    fail "the sheet closed after saving"

curl -sf -X POST -H 'Content-Type: application/json' -d '{"value":42}' "$base/push/e2e-card" >/dev/null ||
    fail "push a value to /push/e2e-card"
curl -sf "$base/cards" | grep -q '"e2e-card"' || fail "GET /cards lists e2e-card"

read_card() {
    curl -sf -X POST -H 'Content-Type: application/json' -H 'Accept: application/json, text/event-stream' \
        -d '{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"read_card","arguments":{"card":"e2e-card"}}}' \
        "$base/mcp"
}
wait_for 10 sh -c "$(command -v curl) -sf -X POST -H 'Content-Type: application/json' -H 'Accept: application/json, text/event-stream' \
    -d '{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"read_card\",\"arguments\":{\"card\":\"e2e-card\"}}}' \
    $base/mcp | grep -q 42" || { read_card; echo; fail "MCP read_card gives the value 42"; }

xdotool search --onlyvisible --name '^Quillpane$' | grep -qx "$main" || fail "the main window stayed open over the sheet"
import -window "$main" "$shots/add_push_card_tile.png" 2>/dev/null || fail "screenshot of the tile"
echo "passed"
exit 0
