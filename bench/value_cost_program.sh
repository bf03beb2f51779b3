#!/bin/bash
# What one large value costs the built program: it starts with its push server on a free port in
# a home of its own and its card list on screen, gets a push card, then for each case takes one
# large push (a map of many markers, a long text, a data: picture, a long list, message or QR
# text) followed by a one-item push. After the large push, /health and MCP (answered on the main
# thread) are asked 20 times from other connections while it is applied and drawn; the slowest
# answers show how long the HTTP thread and the event loop were held. Resident memory and its
# peak are read after each push, with the sizes of the state cache and the widget snapshot.
# Usage: bench/value_cost_program.sh [build/bin/quillpane] [case ...]
#   cases: map20k map200k text15m picture15m list100k message10m qr10m (default: all)
set -euo pipefail
bin="${1:-build/bin/quillpane}"
shift || true
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(map20k map200k text15m picture15m list100k message10m qr10m)
. "$(dirname "$0")/push_card_program.sh"
files() {
    printf 'state cache %s KiB, snapshot %s KiB' \
        "$(( $(stat -c %s "$home/data/Quillpane/state_cache.json" 2>/dev/null || echo 0) / 1024 ))" \
        "$(( $(stat -c %s "$home/config/quillpane/group.com.quillpane.json" 2>/dev/null || echo 0) / 1024 ))"
}
ms() { python3 -c "print('%.0f' % ($1 * 1000))"; }
echo "start: $(memory)"
for case in "${cases[@]}"; do
    python3 - "$case" > "$home/large.json" <<'PY'
import base64, json, random, struct, sys, zlib
case = sys.argv[1]
def push(items):
    return json.dumps({"card": "big", "items": items}, separators=(",", ":"))
def markers(n):
    return [{"lat": 48 + (i % 400) * 0.01, "lng": 2 + (i // 400) * 0.01, "label": "Marker number %d" % i}
            for i in range(n)]
def picture(size):
    # A PNG of noise whose data: text is about `size` bytes.
    width = 2048
    rows = size * 3 // 4 // (width * 3) + 1
    raw = b"".join(b"\0" + random.randbytes(width * 3) for _ in range(rows))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, rows, 8, 2, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(raw, 0)) + chunk(b"IEND", b"")
    return "data:image/png;base64," + base64.b64encode(png).decode()
text = lambda n: ("lorem ipsum dolor sit amet " * (n // 27 + 1))[:n]
if case == "map20k":
    print(push([{"id": "m", "title": "Map", "type": "map", "value": {"markers": markers(20000)}}]))
elif case == "map200k":
    print(push([{"id": "m", "title": "Map", "type": "map", "value": {"markers": markers(200000)}}]))
elif case == "text15m":
    print(push([{"id": "t", "title": "Text", "type": "text", "value": text(15 * 1000 * 1000)}]))
elif case == "picture15m":
    print(push([{"id": "p", "title": "Picture", "type": "image", "value": picture(15 * 1000 * 1000)}]))
elif case == "list100k":
    print(push([{"id": "l", "title": "List", "type": "list",
                 "value": [{"text": "Row %d" % i, "subtitle": "second line %d" % i} for i in range(100000)]}]))
elif case == "message10m":
    print(push([{"id": "g", "title": "Message", "type": "message", "value": text(10 * 1000 * 1000)}]))
elif case == "qr10m":
    print(push([{"id": "q", "title": "QR", "type": "qrcode", "value": text(10 * 1000 * 1000)}]))
PY
    size=$(python3 -c "print('%.1f' % ($(stat -c %s "$home/large.json") / 1e6))")
    curl -s -o /dev/null -w '%{time_total}' --data-binary @"$home/large.json" "http://127.0.0.1:$port/push" \
        > "$home/answered" &
    push=$!
    slowestHealth=0
    slowestMcp=0
    for _ in $(seq 20); do
        slowestHealth=$(python3 -c "print(max($slowestHealth, $(curl -s -o /dev/null -w '%{time_total}' "http://127.0.0.1:$port/health")))")
        slowestMcp=$(python3 -c "print(max($slowestMcp, $(mcp '{"jsonrpc":"2.0","id":2,"method":"ping"}')))")
        sleep 0.05
    done
    wait "$push"
    sleep 1.5
    printf '%-10s (%5s MB): answered in %5s ms, slowest /health %4s ms, slowest MCP %5s ms | %s | %s\n' "$case" \
        "$size" "$(ms "$(cat "$home/answered")")" "$(ms "$slowestHealth")" "$(ms "$slowestMcp")" "$(memory)" "$(files)"
    curl -s -o /dev/null --data-binary '{"card":"big","items":[{"id":"s","title":"Small","type":"text","value":"small"}]}' \
        "http://127.0.0.1:$port/push"
    sleep 2
    echo "$(printf '%-10s' "$case") then a small push: $(memory) | $(files)"
done
