#!/bin/bash
# What a large MCP answer costs the built program: it starts with its push server on a free port in
# a home of its own, makes 8 push cards and pushes each 60 text items of 64,000 bytes (3.84 MB, near
# what one card may keep: all cards together near their bound), then asks MCP list_cards, which
# answers every card with its values (about 30.8 MB), ROUNDS times. Meanwhile GET /health (answered
# on the server's thread) and MCP tools/list (answered on the main thread) are asked every 10 ms on
# connections of their own; printed per round: the answer's size and time, the slowest /health and
# tools/list while it was on its way, and the processor time of the main thread and the server's
# thread ("quillpane-http") and the MCP worker ("quillpane-mcp") during it, with the machine's load.
# Usage: bench/mcp_answer_program.sh [build/bin/quillpane] [rounds]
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
PY
echo "$(memory)"
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
