#!/bin/bash
# What a large MCP answer costs the built program: it starts with its push server on a free port in
# a home of its own, makes 8 push cards and pushes each 60 text items of 64,000 bytes (3.84 MB, near
# what one card may keep: all cards together near their bound), then asks MCP list_cards, which
# answers every card with its values (about 30.8 MB), ROUNDS times. Meanwhile GET /health (answered
# on the server's thread) and MCP tools/list (answered on the main thread) are asked every 10 ms on
# connections of their own; printed per round: the answer's size and time, the slowest /health and
# tools/list while it was on its way, and the processor time of the main thread and the server's
# thread ("quillpane-http") and the MCP worker ("quillpane-mcp") during it, with the machine's load.
# Then, with /health and tools/list asked meanwhile as above:
# - 48 and 512 clients that ask list_cards and never read their answers (a 4 KiB receive window):
#   the program's resident memory at most while they are there, the slowest /health and tools/list,
#   how many were answered, and the resident memory once they closed;
# - 48 such clients with a card changed before each ask, so that no two may share an answer;
# - 16 clients that ask list_cards at once and read it whole: when the last one had it all.
# Usage: [SILENT_CLIENTS="48 512"] bench/mcp_answer_program.sh [build/bin/quillpane] [rounds]
set -euo pipefail
bin="${1:-build/bin/quillpane}"
rounds="${2:-5}"
. "$(dirname "$0")/push_card_program.sh"
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
PYTHONPATH="$(dirname "$0")" python3 - "$port" "$pid" "$rounds" <<'PY'
import glob, http.client, json, os, socket, sys, time
from latency_probes import LatencyProbes
port, pid, rounds = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])

class SmallWindow(http.client.HTTPConnection):
    def connect(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 16384)
        self.sock.settimeout(self.timeout)
        self.sock.connect((self.host, self.port))

def request(method, path, body=b"", timeout=300, connection=http.client.HTTPConnection):
    c = connection("127.0.0.1", port, timeout=timeout)
    c.request(method, path, body=body, headers={"Content-Type": "application/json"})
    r = c.getresponse()
    if connection is SmallWindow:
        data = b"".join(iter(lambda: r.read(16384), b""))
    else:
        data = r.read()
    c.close()
    return r.status, data

def mcp(method, params=None, id=1, connection=http.client.HTTPConnection):
    body = {"jsonrpc": "2.0", "id": id, "method": method}
    if params is not None:
        body["params"] = params
    return request("POST", "/mcp", json.dumps(body).encode(), connection=connection)

def cpu(name):
    # Ticks of user and system time of the program's threads named `name` ("main": the process's own).
    total = 0
    for stat in glob.glob("/proc/%d/task/*/stat" % pid):
        try:
            text = open(stat).read()
        except OSError:
            continue
        comm = text[text.index("(") + 1:text.rindex(")")]
        fields = text[text.rindex(")") + 2:].split()
        tid = int(stat.split("/")[4])
        if (name == "main" and tid == pid) or comm == name:
            total += int(fields[11]) + int(fields[12])
    return total / os.sysconf("SC_CLK_TCK")

cards, items, text = 8, 60, 64000
value = "x" * text
for i in range(cards):
    mcp("tools/call", {"name": "create_card", "arguments": {"name": "Card %d" % i, "identifier": "c%d" % i}})
for i in range(cards):
    listed = ",".join('{"id":"i%d","title":"Item %d","type":"text","value":"%s"}' % (n, n, value) for n in range(items))
    body = ('{"card":"c%d","items":[%s]}' % (i, listed)).encode()
    code, answer = request("POST", "/push", body)
    if code != 200:
        print("push to c%d answered %d: %s" % (i, code, answer[:200]))
time.sleep(1) # the pushes are applied

listing = {"name": "list_cards", "arguments": {}}
for r in range(1, 2 * rounds + 1):
    reader = "" if r <= rounds else " (16 KiB window)"
    probes = LatencyProbes(port, {"/health": ("GET", "/health", b""),
                                  "tools/list": ("POST", "/mcp", b'{"jsonrpc":"2.0","id":2,"method":"tools/list"}')})
    time.sleep(0.3)
    asked = time.time()
    mainBefore, httpBefore, mcpBefore = cpu("main"), cpu("quillpane-http"), cpu("quillpane-mcp")
    start = time.perf_counter()
    code, answer = mcp("tools/call", listing, id=3, connection=SmallWindow if reader else http.client.HTTPConnection)
    took = time.perf_counter() - start
    mainCpu, httpCpu, mcpCpu = cpu("main") - mainBefore, cpu("quillpane-http") - httpBefore, cpu("quillpane-mcp") - mcpBefore
    answered = time.time()
    probes.stop()
    failures = probes.failures()
    listed = len(json.loads(json.loads(answer)["result"]["content"][0]["text"])["cards"]) if code == 200 else 0
    print("round %d list_cards%s: %d, %.1f MB (%d cards) in %.0f ms (goal <= 1000) | slowest meanwhile /health %.0f ms,"
          " tools/list %.0f ms (goal <= 100) | processor: main thread %.0f ms, server thread %.0f ms, MCP worker %.0f ms%s"
          % (r, reader, code, len(answer) / 1e6, listed, took * 1000, probes.slowest("/health", asked, answered),
             probes.slowest("tools/list", asked, answered),
             mainCpu * 1000, httpCpu * 1000, mcpCpu * 1000, " (failed: %s)" % failures[:3] if failures else ""))

def rss():
    try:
        for line in open("/proc/%d/status" % pid):
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    except OSError:
        pass
    return 0.0

listBody = json.dumps({"jsonrpc": "2.0", "id": 9, "method": "tools/call", "params": listing}).encode()
listRequest = (b"POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nContent-Type: application/json\r\nContent-Length: %d\r\n\r\n"
               % (port, len(listBody)) + listBody)

def silentClients(count, changeEach=False):
    probes = LatencyProbes(port, {"/health": ("GET", "/health", b""),
                                  "tools/list": ("POST", "/mcp", b'{"jsonrpc":"2.0","id":2,"method":"tools/list"}')})
    time.sleep(0.3)
    before = rss()
    asked = time.time()
    clients, peak, failed = [], before, 0
    for n in range(count):
        if changeEach:
            request("POST", "/push/c0", ('{"items":[{"title":"Changed","value":"%d"}]}' % n).encode())
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        try:
            s.connect(("127.0.0.1", port))
            s.sendall(listRequest)
            s.setblocking(False)
            clients.append(s)
        except OSError:
            failed += 1
            s.close()
        peak = max(peak, rss())
    # Until every one has its answer begun (or 40 s), then 5 s more with all of them held.
    pending = set(clients)
    deadline, allAnswered = time.time() + 40, None
    while time.time() < deadline and pending:
        for s in list(pending):
            try:
                if s.recv(1, socket.MSG_PEEK):
                    pending.discard(s)
            except BlockingIOError:
                pass
            except OSError:
                pending.discard(s)
        peak = max(peak, rss())
        time.sleep(0.1)
    if not pending:
        allAnswered = time.time() - asked
    for _ in range(50):
        peak = max(peak, rss())
        time.sleep(0.1)
    status = {}
    for s in clients:
        try:
            head = s.recv(12, socket.MSG_PEEK)
            key = head.decode(errors="replace")[9:12] if head else "closed"
        except BlockingIOError:
            key = "none"
        except OSError:
            key = "closed"
        status[key] = status.get(key, 0) + 1
    held = time.time()
    probes.stop()
    for s in clients:
        s.close()
    time.sleep(3)
    print("%d silent list_cards%s: %s | resident %.0f MiB before, at most %.0f MiB (goal <= 300), %.0f MiB 3 s after"
          " they closed | all answered in %s | slowest meanwhile /health %.0f ms, tools/list %.0f ms (goal <= 100)%s"
          % (count, " (a card changed before each)" if changeEach else "",
             ", ".join("%s: %d" % kv for kv in sorted(status.items())) + (", not connected: %d" % failed if failed else ""),
             before, peak, rss(), "%.1f s" % allAnswered if allAnswered else "no",
             probes.slowest("/health", asked, held), probes.slowest("tools/list", asked, held),
             " (failed: %d, e.g. %s)" % (len(probes.failures()), probes.failures()[:2]) if probes.failures() else ""))

for count in os.environ.get("SILENT_CLIENTS", "48 512").split():
    silentClients(int(count))
silentClients(48, changeEach=True)

# The readers run in processes of their own, as the probes do, so that one reader's work never
# holds up another's; each reads its answer whole (as its Content-Length says) and says when.
import multiprocessing
def reader(start, out):
    start.wait()
    began = time.perf_counter()
    try:
        code, answer = request("POST", "/mcp", listBody)
        out.put((time.perf_counter() - began, code, len(answer), answer if code != 200 else b""))
    except Exception as e:
        out.put((time.perf_counter() - began, 0, 0, str(e).encode()))
probes = LatencyProbes(port, {"tools/list": ("POST", "/mcp", b'{"jsonrpc":"2.0","id":2,"method":"tools/list"}')})
time.sleep(0.3)
start, out = multiprocessing.Event(), multiprocessing.Queue()
readers = [multiprocessing.Process(target=reader, args=(start, out)) for _ in range(16)]
for p in readers:
    p.start()
time.sleep(0.5)
asked = time.time()
start.set()
results = [out.get() for _ in readers]
answered = time.time()
for p in readers:
    p.join()
probes.stop()
took = sorted(r[0] for r in results)
whole = [r for r in results if r[1] == 200]
print("16 list_cards at once: all answered whole in %.2f s (goal <= 5), median %.2f s, %d of 16 whole (%.1f MB each)"
      " | slowest tools/list meanwhile %.0f ms (goal <= 100)%s"
      % (took[-1], took[8], len(whole), max(r[2] for r in results) / 1e6,
         probes.slowest("tools/list", asked, answered),
         "" if len(whole) == 16 else " (others: %s)" % [r[3][:100] for r in results if r[1] != 200][:2]))
PY
echo "$(memory)"
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
