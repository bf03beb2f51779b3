#!/bin/bash
# What bodies in flight cost the built program: it starts with its push server on a free port in a
# home of its own and gets a push card, then runs each case while GET /health (answered on the
# server's thread) and an MCP ping (answered on the main thread) are asked on connections of their
# own every 5 ms, from processes of their own; the slowest answer of each is printed with the
# program's resident memory.
#   many16m   8 HTTP bodies and 8 WebSocket messages of 16.4 MB (250 items of 64 KiB text) sent at
#             once: their answers, the peak of resident memory while they are taken (sampled every
#             10 ms) and what is resident 5 s later.
#   many16m404  the same bodies for a card that does not exist: read, decoded and answered 404, so
#             the peak is what bodies in flight cost, without a card taking them in.
#   one8m     ROUNDS bodies of 8.7 MB one after the other: the processor time of the server's thread
#             ("quillpane-http") and its page faults per body, read from /proc before and after.
#   halfsent  40 clients announce 15 MB bodies, send what the connection takes of them within a
#             second, then close: the slowest /health and MCP ping from the first close until 3 s on.
# Usage: bench/push_inflight_program.sh [build/bin/quillpane] [case ...] (default: all three)
set -euo pipefail
bin="${1:-build/bin/quillpane}"
shift || true
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(many16m many16m404 one8m halfsent)
. "$(dirname "$0")/push_card_program.sh"
echo "start: $(memory); load average $(cut -d' ' -f1-3 /proc/loadavg)"
PYTHONPATH="$(dirname "$0")" python3 - "$port" "$pid" "${cases[@]}" <<'PY'
import os, socket, sys, threading, time
from latency_probes import LatencyProbes
from websocket_client import ws_open
port, pid, cases = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3:]

def status_kib(field):
    for line in open("/proc/%d/status" % pid):
        if line.startswith(field + ":"):
            return int(line.split()[1])
    return 0

def http_thread():
    for tid in os.listdir("/proc/%d/task" % pid):
        if open("/proc/%d/task/%s/comm" % (pid, tid)).read().strip() == "quillpane-http":
            return tid
    raise SystemExit("no quillpane-http thread")

def thread_times(tid):
    # utime + stime in clock ticks, and minor page faults.
    fields = open("/proc/%d/task/%s/stat" % (pid, tid)).read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12]), int(fields[7])

def exchange(data, half_close=False):
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(data)
    if half_close:
        s.shutdown(socket.SHUT_WR)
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

def status(answer):
    return answer.split(b"\r\n", 1)[0].decode(errors="replace")

def push_body(items, text_bytes, salt, card="big"):
    text = ("lorem ipsum dolor sit amet %d " % salt) * (text_bytes // 27 + 1)
    return ('{"card":"' + card + '","items":[' + ",".join(
        '{"id":"i%d","title":"Item %d","type":"text","value":"%s"}' % (i, i, text[:text_bytes - 8])
        for i in range(items)) + "]}").encode()

class Probes:
    """/health and an MCP ping every 5 ms; the slowest answer of each between record() and pause()."""
    def __init__(self):
        self.probes = LatencyProbes(port, {"health": ("GET", "/health", b""),
                                           "mcp": ("POST", "/mcp", b'{"jsonrpc":"2.0","id":2,"method":"ping"}')},
                                    pause=0.005)
        self.since = self.until = float("inf")
    def record(self):
        self.since = time.time()
    def pause(self):
        self.until = time.time()
    def finish(self):
        self.probes.stop()
        failed = self.probes.failures()
        return "slowest /health %.1f ms, slowest MCP ping %.1f ms (goal <= 100)%s" % (
            self.probes.slowest("health", self.since, self.until), self.probes.slowest("mcp", self.since, self.until),
            "; probe failures: %s" % failed[:3] if failed else "")

def ws_message(payload):
    # One masked text frame, as a client sends it.
    mask = os.urandom(4)
    n = len(payload)
    head = bytes([0x81]) + (bytes([0x80 | n]) if n < 126 else
                            bytes([0x80 | 126]) + n.to_bytes(2, "big") if n < 65536 else
                            bytes([0x80 | 127]) + n.to_bytes(8, "big"))
    # XOR in bulk: repeat the key over the payload and combine as big integers.
    key = (mask * (n // 4 + 1))[:n]
    masked = (int.from_bytes(payload, "big") ^ int.from_bytes(key, "big")).to_bytes(n, "big")
    return head + mask + masked

def ws_push(payload, results, index):
    s, rest = ws_open(port)
    rest = rest or b""
    s.sendall(payload)
    # The reply: one text frame (or a close).
    while len(rest) < 2 or len(rest) < 2 + (rest[1] & 0x7F if rest[1] & 0x7F < 126 else 0):
        chunk = s.recv(65536)
        if not chunk:
            break
        rest += chunk
    code = rest[1] & 0x7F if len(rest) > 1 else 0
    body = rest[2:2 + code] if code < 126 else rest[4:]
    results[index] = ("ws " + body[:40].decode(errors="replace")) if rest[:1] == b"\x81" else "ws closed %r" % rest[:8]
    s.close()

def many16m(card="big"):
    body = push_body(250, 65536, 1, card)
    frame = ws_message(b'{"action":"push",' + body[1:])
    base = status_kib("VmRSS")
    results = [None] * 16
    peak = [base]
    done = threading.Event()
    def sample():
        while not done.is_set():
            peak[0] = max(peak[0], status_kib("VmRSS"))
            time.sleep(0.01)
    sampler = threading.Thread(target=sample)
    sampler.start()
    probes = Probes()
    time.sleep(0.1)
    probes.record()
    start = time.perf_counter()
    def http(i):
        results[i] = "http " + status(request("POST", "/push", body))
    clients = [threading.Thread(target=http, args=(i,)) for i in range(8)] + \
              [threading.Thread(target=ws_push, args=(frame, results, 8 + i)) for i in range(8)]
    for c in clients:
        c.start()
    for c in clients:
        c.join()
    took = time.perf_counter() - start
    time.sleep(0.1)
    probes.pause()
    done.set()
    sampler.join()
    counts = {}
    for r in results:
        counts[r] = counts.get(r, 0) + 1
    print("many16m  8 HTTP + 8 WebSocket of %.1f MB for card %s: all answered in %.1f s; %s" % (
        len(body) / 1e6, card, took, probes.finish()))
    print("         answers: %s" % "; ".join("%d x %s" % (n, r) for r, n in sorted(counts.items())))
    time.sleep(5)
    print("         resident before %.0f MiB, peak while taken %.0f MiB (goal <= 250 MB), 5 s later %.0f MiB" % (
        base / 1024, peak[0] / 1024, status_kib("VmRSS") / 1024))

def one8m(rounds=10):
    tid = http_thread()
    body = push_body(133, 65536, 2)
    probes = Probes()
    probes.record()
    cpu, faults, answered = [], [], []
    for r in range(rounds):
        before = thread_times(tid)
        start = time.perf_counter()
        answer = request("POST", "/push", body.replace(b"lorem", b"Lorem" if r % 2 else b"lorem", 1))
        answered.append((time.perf_counter() - start) * 1000)
        time.sleep(0.3)  # what the push sets off on the server's thread is counted too
        after = thread_times(tid)
        cpu.append((after[0] - before[0]) * 1000 / os.sysconf("SC_CLK_TCK"))
        faults.append(after[1] - before[1])
        if not answer.startswith(b"HTTP/1.1 200"):
            print("         round %d answered %s" % (r, status(answer)))
    cpu.sort(); answered.sort(); faults.sort()
    mid = rounds // 2
    print("one8m    %d bodies of %.1f MB: server thread %.0f ms per body (median; min %.0f, max %.0f; goal <= 50), "
          "%d page faults per body (median), answered in %.0f ms (median); %s" % (
              rounds, len(body) / 1e6, cpu[mid], cpu[0], cpu[-1], faults[mid], answered[mid], probes.finish()))

def halfsent(clients=40, announced=15000000):
    head = ("POST /push HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nContent-Type: application/json\r\nContent-Length: %d\r\n\r\n"
            % (port, announced)).encode()
    chunk = b'{"card":"big","items":[' + b"x" * (announced // 2)
    sockets, sent = [], []
    def fill(i):
        s = socket.create_connection(("127.0.0.1", port))
        s.settimeout(1.0)
        total = 0
        try:
            s.sendall(head)
            view = memoryview(chunk)
            while total < len(chunk):
                total += s.send(view[total:total + 1 << 20])
        except (socket.timeout, OSError):
            pass
        sockets.append(s)
        sent.append(total)
    fillers = [threading.Thread(target=fill, args=(i,)) for i in range(clients)]
    for f in fillers:
        f.start()
    for f in fillers:
        f.join()
    probes = Probes()
    time.sleep(0.1)
    probes.record()
    for s in sockets:
        s.close()
    time.sleep(3)
    probes.pause()
    print("halfsent %d clients announced %.0f MB and closed after sending %.1f MB on average: %s" % (
        clients, announced / 1e6, sum(sent) / len(sent) / 1e6, probes.finish()))

for case in cases:
    {"many16m": many16m, "many16m404": lambda: many16m("nosuch"), "one8m": one8m, "halfsent": halfsent}[case]()
    request("POST", "/push", b'{"card":"big","items":[{"id":"s","title":"Small","type":"text","value":"small"}]}')
    time.sleep(2)
PY
echo "end: $(memory); load average $(cut -d' ' -f1-3 /proc/loadavg)"
