# Sourced by the benchmarks of a push's cost on the built program: starts "$bin" with its push
# server on a free port in a home of its own ($home, removed at exit), waits until it answers,
# creates the push card "big", and defines mcp (the seconds one MCP request took) and memory
# (its resident memory and peak).
home=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$home/config/quillpane"
echo "{\"localPushServerEnabled\": true, \"localPushHttpPort\": $port}" > "$home/config/quillpane/defaults.json"
HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
    XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen "$bin" >"$home/log" 2>&1 &
pid=$!
for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$port/" && break; sleep 0.1; done
mcp() { curl -s -o /dev/null -w '%{time_total}' -H 'Content-Type: application/json' -d "$1" "http://127.0.0.1:$port/mcp"; }
mcp '{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"create_card","arguments":{"name":"Big","identifier":"big"}}}' >/dev/null
memory() { awk '/VmRSS/{r=$2} /VmHWM/{h=$2} END{printf "resident %6.1f MiB, peak %6.1f MiB", r/1024, h/1024}' "/proc/$pid/status"; }
