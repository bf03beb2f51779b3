#!/bin/bash
# What many large pushes cost the built program as a whole. It starts with its push server on a
# free port in a home of its own and, for each case, makes CARDS push cards and pushes each one
# body of ITEMS text items of TEXT bytes, two bodies at a time. Meanwhile GET /health (answered
# on the server's thread) and an MCP ping (answered on the main thread) are asked every 20 ms on
# connections of their own, until 5 s after the last push; their slowest answers are printed
# with how many pushes were taken and refused, the resident memory's peak and where it settled
# (5 s after the last push), the sizes of the state cache and the widget snapshot, and how long
# the program took to end after SIGTERM. A fresh program runs each case.
# Usage: bench/card_budget_program.sh [build/bin/quillpane] [case ...]
#   cases: 200x16m (200 cards, 250 items of 64 KiB: 16.4 MB each), 60x7.7m (60 cards, 128 items
#   of 60 KB), 200x3.9m (200 cards, 60 items of 64 KiB: each within what one card may keep, so
#   all cards together reach their bound), stop (as 200x3.9m, with SIGTERM 5 s after the first
#   push, while pushes still arrive: how long the program takes to end then). Default: all four.
set -euo pipefail
bin="${1:-build/bin/quillpane}"
shift || true
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(200x16m 60x7.7m 200x3.9m stop)
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
for case in "${cases[@]}"; do
    case "$case" in
    200x16m) spec="200 250 65536" ;;
    60x7.7m) spec="60 128 60000" ;;
    200x3.9m) spec="200 60 65536" ;;
    stop) spec="200 60 65536 stop" ;;
    *) echo "unknown case $case" >&2; exit 2 ;;
    esac
    (
        . "$(dirname "$0")/push_card_program.sh"
        PYTHONPATH="$(dirname "$0")" python3 - "$port" "$pid" "$home" $spec <<'PY'
import http.client, json, os, signal, socket, sys, threading, time
from latency_probes import LatencyProbes
port, pid, home = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
cards, items, text = int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6])
stopEarly = len(sys.argv) > 7

def request(method, path, body=b"", timeout=30):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    c.request(method, path, body=body, headers={"Content-Type": "application/json"})
    r = c.getresponse()
    data = r.read()
    c.close()
    return r.status, data

def mcp(method, params=None):
    body = {"jsonrpc": "2.0", "id": 1, "method": method}
    if params is not None:
        body["params"] = params
    return request("POST", "/mcp", json.dumps(body).encode())

def status(key):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1]) / 1024
    return 0

for i in range(cards):
    mcp("tools/call", {"name": "create_card", "arguments": {"name": "Card %d" % i, "identifier": "c%d" % i}})

value = "x" * text
def body(card):
    listed = ",".join('{"id":"i%d","title":"Item %d","type":"text","value":"%s"}' % (n, n, value) for n in range(items))
    return ('{"card":"c%d","items":[%s]}' % (card, listed)).encode()

probes = LatencyProbes(port, {"/health": ("GET", "/health", b""),
                              "mcp": ("POST", "/mcp", b'{"jsonrpc":"2.0","id":1,"method":"ping"}')}, pause=0.02)

answers = {}
lock = threading.Lock()
def sender(first):
    for card in range(first, cards, 2):
        try:
            code, _ = request("POST", "/push", body(card), timeout=120)
        except Exception:
            code = 0 # the program ended meanwhile
        with lock:
            answers[code] = answers.get(code, 0) + 1

def ended():
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except (FileNotFoundError, ProcessLookupError):
        return True

def stopNow():
    start = time.perf_counter()
    os.kill(pid, signal.SIGTERM)
    while not ended():
        time.sleep(0.005)
    return time.perf_counter() - start

start = time.perf_counter()
senders = [threading.Thread(target=sender, args=(k,), daemon=True) for k in range(2)]
for s in senders:
    s.start()
if stopEarly:
    time.sleep(5)
    took = stopNow()
    probes.stop()
    print("SIGTERM 5 s into %d pushes of %.1f MB: ended %.0f ms later, after %s pushes answered"
          % (cards, len(body(0)) / 1e6, took * 1000, sum(answers.values())))
    sys.exit(0)
for s in senders:
    s.join()
pushed = time.perf_counter() - start
time.sleep(5)
settled = status("VmRSS")
probes.stop()
failures = probes.failures()
size = lambda path: os.path.getsize(path) / 1e6 if os.path.exists(path) else 0
cache = size(home + "/data/Quillpane/state_cache.json")
snapshot = size(home + "/config/quillpane/group.com.quillpane.json")
peak = status("VmHWM")
took = stopNow()
print("%d cards x %d items of %d bytes (%.1f MB a body): pushes %s in %.1f s | slowest /health %.0f ms, MCP %.0f ms%s"
      % (cards, items, text, len(body(0)) / 1e6, " ".join("%d: %d" % kv for kv in sorted(answers.items())), pushed,
         probes.slowest("/health"), probes.slowest("mcp"), " (failed: %s)" % failures[:3] if failures else ""))
print("  memory peak %.0f MiB, settled %.0f MiB | state cache %.1f MB, snapshot %.1f MB | ended %.0f ms after SIGTERM"
      % (peak, settled, cache, snapshot, took * 1000))
PY
    )
done
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
