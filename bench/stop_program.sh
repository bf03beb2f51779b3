#!/bin/bash
# How the built program stops on a signal with what all cards may keep nearly full while pushes
# still arrive. Each run starts the program in a home of its own with its push server on a free
# port, gives 8 push cards 3.84 MB each (60 text items of 64,000 bytes: 30.7 MB of the 32 MiB),
# then pushes those cards again, two bodies at a time, while a small card is pushed a counter,
# one value after another. After 3 s the signal is sent; the counter goes on being pushed until
# the server no longer answers. Per signal it prints how the runs ended (exit status), how long
# each took from the signal to the end, how many counter pushes were answered 200 and 503 after
# the signal, and in how many runs the state cache held the last counter value answered 200
# (before the signal or after it).
# Usage: bench/stop_program.sh [build/bin/quillpane] [runs per signal] [TERM INT HUP TERMx3 ...]
#   Default: 10 runs of each of TERM, INT and HUP. TERMx3 sends TERM three times, 100 ms apart.
#   STDOUT=pipe sends the program's standard output to a pipe that is never read (it ends even
#   then, but not in order). BUSY=3 runs 3 x nproc busy loops for the whole benchmark (any
#   factor; 0, the default, none).
set -euo pipefail
bin="${1:-build/bin/quillpane}"
runs="${2:-10}"
shift 2 || shift $#
signals=("$@")
[ ${#signals[@]} -gt 0 ] || signals=(TERM INT HUP)
busy=()
if [ "${BUSY:-0}" -gt 0 ]; then
    for _ in $(seq $((BUSY * $(nproc)))); do
        (while :; do :; done) &
        busy+=($!)
    done
    trap 'kill "${busy[@]}" 2>/dev/null || true' EXIT
    echo "busy loops: ${#busy[@]} on $(nproc) processors"
    sleep 5
fi
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$bin" "$runs" "${STDOUT:-file}" "${signals[@]}" <<'PY'
import http.client, json, os, re, shutil, signal, socket, statistics, subprocess, sys, tempfile, threading, time

binary, runs, stdoutMode, names = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4:]
CARDS, ITEMS, TEXT = 8, 60, 64000

def freePort():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port

def request(port, method, path, body=b"", timeout=30):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    c.request(method, path, body=body, headers={"Content-Type": "application/json"})
    r = c.getresponse()
    r.read()
    c.close()
    return r.status

def bigBody(card, round):
    value = chr(ord("a") + round % 26) * TEXT
    listed = ",".join('{"id":"i%d","title":"Item %d","type":"text","value":"%s"}' % (n, n, value)
                      for n in range(ITEMS))
    return ('{"card":"c%d","items":[%s]}' % (card, listed)).encode()

def once(signalNumber, repeats):
    home = tempfile.mkdtemp()
    try:
        port = freePort()
        os.makedirs(home + "/config/quillpane")
        with open(home + "/config/quillpane/defaults.json", "w") as f:
            json.dump({"localPushServerEnabled": True, "localPushHttpPort": port}, f)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/config", XDG_DATA_HOME=home + "/data",
                   XDG_CACHE_HOME=home + "/cache", XDG_STATE_HOME=home + "/state", XDG_RUNTIME_DIR=home,
                   QT_QPA_PLATFORM="offscreen")
        log = open(home + "/log", "w")
        out = subprocess.PIPE if stdoutMode == "pipe" else log
        program = subprocess.Popen([binary], env=env, stdout=out, stderr=log)
        try:
            for _ in range(200):
                try:
                    if request(port, "GET", "/health", timeout=2) == 200:
                        break
                except OSError:
                    time.sleep(0.05)
            for name in ["c%d" % i for i in range(CARDS)] + ["counter"]:
                call = {"jsonrpc": "2.0", "id": 1, "method": "tools/call",
                        "params": {"name": "create_card", "arguments": {"name": name, "identifier": name}}}
                request(port, "POST", "/mcp", json.dumps(call).encode())
            for card in range(CARDS):
                request(port, "POST", "/push", bigBody(card, 0), timeout=60)

            state = {"signalled": False, "last": None, "refused": 0, "after": 0, "busy": 0}
            lock = threading.Lock()
            def pushBig(first):
                round = 1
                while not state["signalled"]:
                    for card in range(first, CARDS, 2):
                        try:
                            if request(port, "POST", "/push", bigBody(card, round), timeout=60) != 200:
                                state["refused"] += 1
                        except OSError:
                            return
                    round += 1
            def pushCounter():
                n = 0
                while True:
                    n += 1
                    body = ('{"card":"counter","value":"n%06d"}' % n).encode()
                    try:
                        code = request(port, "POST", "/push", body, timeout=10)
                    except OSError:
                        return
                    with lock:
                        if code == 200:
                            state["last"] = n
                        if state["signalled"]:
                            state["after" if code == 200 else "busy"] += code in (200, 503)
            threads = [threading.Thread(target=pushBig, args=(k,), daemon=True) for k in range(2)]
            threads.append(threading.Thread(target=pushCounter, daemon=True))
            for t in threads:
                t.start()
            time.sleep(3)
            with lock:
                os.kill(program.pid, signalNumber)
                start = time.perf_counter()
                state["signalled"] = True
            for _ in range(repeats - 1):
                try:
                    program.wait(timeout=0.1)
                    break
                except subprocess.TimeoutExpired:
                    os.kill(program.pid, signalNumber)
            status = program.wait(timeout=120)
            took = time.perf_counter() - start
            threads[-1].join(timeout=30)
        finally:
            if program.poll() is None:
                program.kill()
                program.wait()
        cache = home + "/data/Quillpane/state_cache.json"
        text = open(cache).read() if os.path.exists(cache) else ""
        values = [int(v) for v in re.findall(r'"n(\d{6})"', text)]
        kept = max(values) if values else 0
        with lock:
            return (status, took, state["last"], kept, os.path.getsize(cache) / 1e6 if text else 0,
                    state["after"], state["busy"])
    finally:
        shutil.rmtree(home, ignore_errors=True)

for name in names:
    base, _, times_ = name.partition("x")
    number, repeats = getattr(signal, "SIG" + base), int(times_ or 1)
    statuses, times, keptRuns, lines = {}, [], 0, []
    for run in range(runs):
        status, took, last, kept, size, after, busy = once(number, repeats)
        statuses[status] = statuses.get(status, 0) + 1
        times.append(took)
        ok = last is not None and kept >= last
        keptRuns += ok
        lines.append("  run %2d: exit %d after %4.0f ms, after the signal %d answered 200 and %d 503, "
                     "last answered n%06d, cache holds n%06d (%.1f MB)%s"
                     % (run + 1, status, took * 1000, after, busy, last or 0, kept, size, "" if ok else "  LOST"))
    print("SIG%s: exit %s | to the end: median %.0f ms, slowest %.0f ms | last answered push kept %d of %d"
          % (name, ", ".join("%d: %d of %d" % (s, c, runs) for s, c in sorted(statuses.items())),
             statistics.median(times) * 1000, max(times) * 1000, keptRuns, runs))
    print("\n".join(lines))
PY
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
