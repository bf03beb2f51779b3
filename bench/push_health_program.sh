#!/bin/bash
# How long other connections wait while the built program reads and decodes a large push: it
# starts with its push server on a free port in a home of its own, gets a push card, then takes
# a push of 4,000 items with 20 actions each (about 9.4 MB) ROUNDS times. Meanwhile GET /health
# (answered on the server's thread) and an MCP ping (answered on the main thread) are asked on
# connections of their own every 5 ms; the slowest answer of each while the push was on its way
# is printed, beside the push's own answer time.
# Usage: bench/push_health_program.sh [build/bin/quillpane] [rounds]
set -euo pipefail
bin="${1:-build/bin/quillpane}"
rounds="${2:-5}"
. "$(dirname "$0")/push_card_program.sh"
python3 - "$port" "$rounds" <<'PY'
import socket, sys, threading, time
port, rounds = int(sys.argv[1]), int(sys.argv[2])

def exchange(data):
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(data)
    answer = b""
    while True:
        chunk = s.recv(65536)
        if not chunk:
            break
        answer += chunk
    s.close()
    return answer

def request(method, path, body=b""):
    head = "%s %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nContent-Type: application/json\r\nContent-Length: %d\r\n\r\n" % (
        method, path, port, len(body))
    return exchange(head.encode() + body)

actions = "[" + ",".join('{"id":"a%d","label":"Action %d","icon":"arrow.clockwise","exec":{"type":"http","url":"https://example.test/run"}}' % (i, i) for i in range(20)) + "]"
def large(r):
    return ('{"card":"big","items":[' + ",".join('{"id":"i%d","title":"Item %d","type":"text","value":"value %d","actions":%s}' % (i, i, i * 7 + r, actions) for i in range(4000)) + "]}").encode()

def probe(method, path, body, stop, worst):
    while not stop.is_set():
        start = time.perf_counter()
        answer = request(method, path, body)
        took = (time.perf_counter() - start) * 1000
        if not answer.startswith(b"HTTP/1.1 2"):
            print("probe %s failed: %r" % (path, answer[:80]))
        worst[0] = max(worst[0], took)
        time.sleep(0.005)

for r in range(1, rounds + 1):
    body = large(r)
    stop = threading.Event()
    health, mcp = [0.0], [0.0]
    probes = [threading.Thread(target=probe, args=("GET", "/health", b"", stop, health)),
              threading.Thread(target=probe, args=("POST", "/mcp", b'{"jsonrpc":"2.0","id":2,"method":"ping"}', stop, mcp))]
    for p in probes:
        p.start()
    time.sleep(0.05)
    start = time.perf_counter()
    answer = request("POST", "/push", body)
    answered = (time.perf_counter() - start) * 1000
    time.sleep(0.05)
    stop.set()
    for p in probes:
        p.join()
    print("round %d large push (%.2f MB): answered %s in %.0f ms; slowest /health meanwhile %.1f ms (goal <= 100), slowest MCP ping %.1f ms"
          % (r, len(body) / 1e6, answer.split(b"\r\n")[0].decode(), answered, health[0], mcp[0]))
    request("POST", "/push", b'{"card":"big","items":[{"id":"i0","title":"Item 0","type":"text","value":"small"}]}')
    time.sleep(1)
PY
