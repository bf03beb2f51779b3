# Latency probes for the benchmarks of the built program. Each probe asks one request over and
# over on a connection of its own, in a process of its own, so that the benchmark's own senders
# and readers (threads holding Python's lock) never hold it up, and records how long each
# answer took.
import http.client, multiprocessing, statistics, time


def _probe(port, method, path, body, pause, stop, out):
    while not stop.is_set():
        start = time.perf_counter()
        failure = None
        try:
            c = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
            c.request(method, path, body=body, headers={"Content-Type": "application/json"})
            r = c.getresponse()
            r.read()
            c.close()
            if r.status != 200:
                failure = "%s %d" % (path, r.status)
        except Exception as e:
            failure = "%s %s" % (path, e)
        out.put((time.time(), (time.perf_counter() - start) * 1000, failure))
        time.sleep(pause)


class LatencyProbes:
    """probes: {name: (method, path, body)}; asked every `pause` seconds until stop()."""

    def __init__(self, port, probes, pause=0.01):
        self._stop = multiprocessing.Event()
        self._queues = {name: multiprocessing.Queue() for name in probes}
        self._processes = [multiprocessing.Process(target=_probe, args=(port, method, path, body, pause, self._stop,
                                                                        self._queues[name]))
                           for name, (method, path, body) in probes.items()]
        for p in self._processes:
            p.start()
        self.samples = None

    def stop(self):
        """Ends the probes; samples then holds, per name, (time.time() at the end, ms, failure or None)."""
        self._stop.set()
        self.samples = {}
        for name, queue in self._queues.items():
            self.samples[name] = []
            while True:
                try:
                    self.samples[name].append(queue.get(timeout=1))
                except Exception:
                    break
        for p in self._processes:
            p.join()
        return self.samples

    def times(self, name, since=0.0, until=float("inf")):
        return [ms for at, ms, _ in self.samples[name] if since <= at < until]

    def slowest(self, name, since=0.0, until=float("inf")):
        return max(self.times(name, since, until), default=0.0)

    def line(self, name, since=0.0, until=float("inf")):
        values = self.times(name, since, until)
        return "slowest %.1f ms, median %.1f ms" % (max(values), statistics.median(values)) if values else "none"

    def failures(self):
        return [f for values in self.samples.values() for _, _, f in values if f]
