#!/bin/bash
# What large pushes cost the built program: it starts with its push server on a free port in a
# home of its own, gets a push card, then takes a push of 4,000 items with 20 actions each and
# a one-item push, ROUNDS times. After each large push it is pinged over MCP 20 times (answered
# on the main thread, so the slowest ping shows how long the loop was held) and its resident
# memory and peak are read.
# Usage: bench/push_cost_program.sh [build/bin/quillpane] [rounds]
set -euo pipefail
bin="${1:-build/bin/quillpane}"
rounds="${2:-6}"
. "$(dirname "$0")/push_card_program.sh"
echo "start: $(memory)"
for round in $(seq "$rounds"); do
    python3 - "$round" > "$home/large.json" <<'PY'
import sys
r = int(sys.argv[1])
actions = "[" + ",".join('{"id":"a%d","label":"Action %d","icon":"arrow.clockwise","exec":{"type":"http","url":"https://example.test/run"}}' % (i, i) for i in range(20)) + "]"
print('{"card":"big","items":[' + ",".join('{"id":"i%d","title":"Item %d","type":"text","value":"value %d","actions":%s}' % (i, i, i * 7 + r, actions) for i in range(4000)) + "]}")
PY
    answered=$(curl -s -o /dev/null -w '%{time_total}' --data-binary @"$home/large.json" "http://127.0.0.1:$port/push")
    slowest=0
    for _ in $(seq 20); do
        slowest=$(python3 -c "print(max($slowest, $(mcp '{"jsonrpc":"2.0","id":2,"method":"ping"}')))")
        sleep 0.05
    done
    sleep 1
    printf 'round %d large push (%.2f MB): answered in %.0f ms, slowest MCP ping after it %.0f ms | %s\n' "$round" \
        "$(python3 -c "print($(stat -c %s "$home/large.json") / 1e6)")" "$(python3 -c "print($answered * 1000)")" \
        "$(python3 -c "print($slowest * 1000)")" "$(memory)"
    curl -s -o /dev/null --data-binary '{"card":"big","items":[{"id":"i0","title":"Item 0","type":"text","value":"small"}]}' \
        "http://127.0.0.1:$port/push"
    sleep 1.5
    echo "round $round small push: $(memory)"
done
