#!/bin/bash
# How the built program answers while clients stall inside large bodies or send bodies it
# refuses. It starts with its push server on a free port in a home of its own, gets a push card,
# then runs each case (a fresh program each) and prints the answers against their goals, with the
# machine's load average.
#   httpstall  40 clients announce 15 MB bodies, send what the connection takes of half of one
#              within a second, and then send nothing, keeping the connection: a push of 100 KB is
#              then answered (goal: 200 within 5 s).
#   wsstall    2 WebSocket clients send half of a 16 MiB message and then nothing: a push of 4 MB is
#              then answered (goal: 200 within 5 s).
#   wswaited   4 WebSocket clients do the same: two hold the room, two wait for it, are let in
#              once the first two are closed, and stall too; 3 s later a push of 4 MB is answered
#              (goal: 200 within 5 s).
#   refused    16 clients each send a 60 MB body (over the 16 MiB bound) without waiting for an
#              answer, 3 times over; GET /health (answered on the server's thread) and an MCP ping
#              (answered on the main thread) are asked every 5 ms meanwhile on connections of their
#              own: their slowest and median answers (goal: slowest within 100 ms), and how many
#              clients read their 413 instead of a broken pipe.
# Usage: bench/push_stall_program.sh [build/bin/quillpane] [case ...] (default: all four)
set -euo pipefail
bin="${1:-build/bin/quillpane}"
shift || true
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(httpstall wsstall wswaited refused)
for case in "${cases[@]}"; do
(
. "$(dirname "$0")/push_card_program.sh"
echo "$case: load average at start $(cut -d' ' -f1-3 /proc/loadavg)"
PYTHONPATH="$(dirname "$0")" python3 - "$port" "$case" <<'PY'
import os, socket, sys, threading, time
from latency_probes import LatencyProbes
from websocket_client import ws_open
port, case = int(sys.argv[1]), sys.argv[2]

def head(method, path, length):
    return ("%s %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nContent-Type: application/json\r\nContent-Length: %d\r\n\r\n"
            % (method, path, port, length)).encode()

def read_all(s):
    answer = b""
    while True:
        try:
            chunk = s.recv(65536)
        except OSError:
            break
        if not chunk:
            break
        answer += chunk
    return answer

def request(method, path, body=b""):
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(head(method, path, len(body)) + body)
    answer = read_all(s)
    s.close()
    return answer

def status(answer):
    return answer.split(b"\r\n", 1)[0].decode(errors="replace") or "no answer"

def push_body(size):
    text = "lorem ipsum dolor sit amet " * (size // 27 + 1)
    return ('{"card":"big","items":[{"id":"i","title":"Item","type":"text","value":"%s"}]}'
            % text[:size - 80]).encode()

def timed_push(size, what):
    body = push_body(size)
    start = time.perf_counter()
    answer = request("POST", "/push", body)
    took = time.perf_counter() - start
    print("  %s: a push of %.1f MB answered %s in %.2f s (goal: 200 within 5 s)" % (
        what, len(body) / 1e6, status(answer), took))

def ws_opened():
    s, rest = ws_open(port)
    if rest is None:
        raise SystemExit("no handshake answer")
    return s

def ws_half_message(s, size):
    # The head of one masked text frame of `size` bytes, then half of its payload (the mask is
    # zero, so the payload goes as it is).
    s.sendall(bytes([0x81, 0x80 | 127]) + size.to_bytes(8, "big") + b"\0\0\0\0")
    half = b'{"action":"push","card":"big","value":"' + b"x" * (size // 2)
    s.settimeout(1.0)
    sent = 0
    try:
        while sent < len(half):
            sent += s.send(half[sent:sent + (1 << 20)])
    except (socket.timeout, OSError):
        pass
    return sent

def closed_with(s):
    s.settimeout(0.2)
    try:
        data = s.recv(16)
    except (socket.timeout, OSError):
        return "open"
    return "closed %d" % int.from_bytes(data[2:4], "big") if data[:1] == b"\x88" and len(data) >= 4 else "ended"

def httpstall(clients=40, announced=15000000):
    half = b'{"card":"big","items":[' + b"x" * (announced // 2)
    sockets = []
    def fill():
        s = socket.create_connection(("127.0.0.1", port))
        s.settimeout(1.0)
        try:
            s.sendall(head("POST", "/push", announced))
            sent = 0
            while sent < len(half):
                sent += s.send(half[sent:sent + (1 << 20)])
        except (socket.timeout, OSError):
            pass
        sockets.append(s)
    fillers = [threading.Thread(target=fill) for _ in range(clients)]
    for f in fillers:
        f.start()
    for f in fillers:
        f.join()
    time.sleep(1)
    timed_push(100000, "%d clients stalled half-way through %.0f MB bodies" % (clients, announced / 1e6))
    answers = {}
    for s in sockets:
        s.settimeout(0.05)
        try:
            got = status(s.recv(4096))
        except (socket.timeout, OSError):
            got = "none yet"
        answers[got] = answers.get(got, 0) + 1
        s.close()
    print("  the stalled clients' answers by then: %s" % "; ".join("%d x %s" % (n, a) for a, n in sorted(answers.items())))

def wsstall(clients=2, settle=1.0):
    sockets = [ws_opened() for _ in range(clients)]
    senders = [threading.Thread(target=ws_half_message, args=(s, 16 * 1024 * 1024)) for s in sockets]
    for t in senders:
        t.start()
    for t in senders:
        t.join()
    time.sleep(settle)
    timed_push(4000000, "%d WebSocket clients stalled inside 16 MiB messages" % clients)
    print("  the WebSocket clients by then: %s" % ", ".join(closed_with(s) for s in sockets))
    for s in sockets:
        s.close()

def refused(clients=16, rounds=3, announced=60000000):
    body = b"x" * announced
    probes = LatencyProbes(port, {"health": ("GET", "/health", b""),
                                  "mcp": ("POST", "/mcp", b'{"jsonrpc":"2.0","id":2,"method":"ping"}')}, pause=0.005)
    time.sleep(0.5)
    began = time.time()
    outcomes = {}
    lock = threading.Lock()
    def client():
        for _ in range(rounds):
            s = socket.create_connection(("127.0.0.1", port))
            try:
                s.sendall(head("POST", "/push", announced) + body)
                got = status(read_all(s))
            except OSError as e:
                got = "send failed: %s" % e.strerror
            s.close()
            with lock:
                outcomes[got] = outcomes.get(got, 0) + 1
    start = time.perf_counter()
    senders = [threading.Thread(target=client) for _ in range(clients)]
    for t in senders:
        t.start()
    for t in senders:
        t.join()
    took = time.perf_counter() - start
    probes.stop()
    print("  before: /health %s; MCP ping %s" % (probes.line("health", until=began), probes.line("mcp", until=began)))
    print("  while %d clients sent %d bodies of %.0f MB in %.1f s: /health %s; MCP ping %s (goal: slowest within 100 ms)" % (
        clients, clients * rounds, announced / 1e6, took, probes.line("health", since=began),
        probes.line("mcp", since=began)))
    print("  the senders read: %s" % "; ".join("%d x %s" % (n, a) for a, n in sorted(outcomes.items())))

{"httpstall": httpstall, "wsstall": wsstall, "wswaited": lambda: wsstall(4, 3.0), "refused": refused}[case]()
PY
echo "$case: load average at end $(cut -d' ' -f1-3 /proc/loadavg)"
# Ended before its home is removed, so nothing is written into it meanwhile.
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
)
done
