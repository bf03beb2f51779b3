#!/bin/bash
# Whether requests sent whole still get through while trickling requests hold every place of the
# built program's push server. It starts with its push server on a free port in a home of its own
# and gets a push card; then 600 connections (more than the server holds at once) each send a whole
# POST head announcing a 100-byte body and then one body byte a second, reconnecting whenever the
# server closes them. Meanwhile GET /health and a push of 1 KB are asked once a second each, on
# connections of their own, for SECONDS seconds (default 30), and pushes of 16 MB are sent one after
# another beside them. Printed: the share of each probe answered 200 within 1 s (goal: at least
# 95 %), their slowest and median answers, each large push's answer, how often the trickling
# connections were closed and replaced, and the machine's load average.
# Usage: bench/push_trickle_program.sh [build/bin/quillpane] [seconds]
set -euo pipefail
bin="${1:-build/bin/quillpane}"
seconds="${2:-30}"
# One descriptor per trickling connection, on this side.
ulimit -n 4096 2>/dev/null || ulimit -n "$(ulimit -Hn)"
. "$(dirname "$0")/push_card_program.sh"
echo "trickle: load average at start $(cut -d' ' -f1-3 /proc/loadavg)"
PYTHONPATH="$(dirname "$0")" python3 - "$port" "$seconds" <<'PY'
import http.client, multiprocessing, selectors, socket, statistics, sys, threading, time
from latency_probes import LatencyProbes
port, seconds = int(sys.argv[1]), float(sys.argv[2])
head = ("POST /push HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n"
        % port).encode()

def trickle(count, stop, replaced, opened):
    selector = selectors.DefaultSelector()
    held = set()
    def open_one():
        while not stop.is_set():
            try:
                s = socket.create_connection(("127.0.0.1", port))
                s.setblocking(False)
                s.send(head)
            except OSError:
                time.sleep(0.01)
                continue
            selector.register(s, selectors.EVENT_READ)
            held.add(s)
            return
    for _ in range(count):
        open_one()
    with opened.get_lock():
        opened.value += count
    next_byte = time.monotonic() + 1
    while not stop.is_set():
        for key, _ in selector.select(timeout=max(0.0, next_byte - time.monotonic())):
            # Answered or closed by the server: replaced at once.
            s = key.fileobj
            selector.unregister(s)
            held.discard(s)
            s.close()
            with replaced.get_lock():
                replaced.value += 1
            open_one()
        if time.monotonic() >= next_byte:
            for s in list(held):
                try:
                    s.send(b"x")
                except OSError:
                    pass # seen as closed on the next select
            next_byte += 1

def push_body(size):
    text = "lorem ipsum dolor sit amet " * (size // 27 + 1)
    return ('{"card":"big","items":[{"id":"i","title":"Item","type":"text","value":"%s"}]}'
            % text[:size - 80]).encode()

stop = multiprocessing.Event()
replaced = multiprocessing.Value("l", 0)
opened = multiprocessing.Value("l", 0)
tricklers = [multiprocessing.Process(target=trickle, args=(150, stop, replaced, opened)) for _ in range(4)]
for t in tricklers:
    t.start()
while opened.value < 600:
    time.sleep(0.1)
time.sleep(2) # every place taken, the surplus reconnecting
replaced_before = replaced.value

probes = LatencyProbes(port, {"health": ("GET", "/health", b""), "push": ("POST", "/push", push_body(1000))}, pause=1.0)
uploads = []
done = threading.Event()
def upload():
    body = push_body(16000000)
    while not done.is_set():
        start = time.perf_counter()
        try:
            c = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
            c.request("POST", "/push", body=body, headers={"Content-Type": "application/json"})
            r = c.getresponse()
            r.read()
            c.close()
            got = str(r.status)
        except Exception as e:
            got = type(e).__name__
        uploads.append((got, time.perf_counter() - start))
        time.sleep(1)
uploader = threading.Thread(target=upload)
uploader.start()
time.sleep(seconds)
done.set()
samples = probes.stop()
uploader.join()
churn = replaced.value - replaced_before
stop.set()
for t in tricklers:
    t.join()

print("  600 trickling connections: closed by the server and replaced %d times in %.0f s (%.0f a second)" % (
    churn, seconds, churn / seconds))
for name, what in (("health", "GET /health"), ("push", "a push of 1 KB")):
    values = samples[name]
    good = [ms for _, ms, failure in values if failure is None and ms <= 1000]
    times = [ms for _, ms, _ in values]
    failures = sorted(set(f for _, _, f in values if f))
    print("  %s: %d of %d answered 200 within 1 s (%.0f %%; goal: at least 95 %%), slowest %.1f ms, median %.1f ms%s" % (
        what, len(good), len(values), 100.0 * len(good) / max(1, len(values)), max(times, default=0),
        statistics.median(times) if times else 0, "; failures: " + ", ".join(failures[:3]) if failures else ""))
print("  pushes of 16 MB beside them: %s" % ", ".join("%s in %.2f s" % u for u in uploads))
PY
echo "trickle: load average at end $(cut -d' ' -f1-3 /proc/loadavg)"
