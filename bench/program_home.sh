# Sourced by the benchmarks that measure the built program: starts "$bin" with its push server on
# a free port in a home of its own (removed, and the program ended, on exit), waits for it to
# answer, and adds a push card "Big" (identifier "big") over MCP. Sets home, port and pid.
home=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$home/config/quillpane"
echo "{\"localPushServerEnabled\": true, \"localPushHttpPort\": $port}" > "$home/config/quillpane/defaults.json"
HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
    XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen "$bin" >"$home/log" 2>&1 &
pid=$!
for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$port/" && break; sleep 0.1; done
curl -s -o /dev/null -H 'Content-Type: application/json' -d \
    '{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"create_card","arguments":{"name":"Big","identifier":"big"}}}' \
    "http://127.0.0.1:$port/mcp"
