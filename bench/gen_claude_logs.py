#!/usr/bin/env python3
"""Writes a seeded corpus of Claude Code project logs (or, with --codex, of Codex session logs)
and the totals a scan must find.

Layout: <out>/projects/<project>/<session>.jsonl. Compact JSON lines with raw non-ASCII text;
user and tool-result lines of 2-6 KB; assistant replies of one to three lines sharing a
requestId and carrying the full usage object; sessions that replay an earlier session's
beginning; a little CRLF; a few cut lines; log-normal file sizes (median about 100 KB).
<out>/expected.json holds the totals, overall and per model, under the counting rules: the first line of a request
in sorted path order counts, cut lines count nothing, a complete last line without a line
break counts.

Codex layout: <out>/sessions/YYYY/MM/DD/rollout-<session>.jsonl. Per turn a "turn_context" line
(the model changes now and then; some sessions never name one), response items of 1-6 KB and a
"token_count" event with the running total (some with "info": null, some undated). Per session
the last total counts, under the last model ("gpt-5-codex" when none), dated by the first dated
count; sessions without a count count nothing.
"""

import argparse
import json
import math
import os
import random

PRICES = {
    "claude-opus-4-5-20251101": (15.0, 75.0, 0.9375, 0.9375),
    "claude-sonnet-4-20250514": (3.0, 15.0, 0.18, 0.18),
    "claude-sonnet-4-5-20250929": (3.0, 15.0, 0.18, 0.18),
    "claude-haiku-4-5-20251001": (0.8, 4.0, 0.048, 0.048),
}
MODELS = list(PRICES)
WORDS = ["Grüße", "naïve", "東京", "добро", "λόγος", "🙂", "fix", "the", "parser", "résumé", "ünïcödé",
         "build", "tests", "wait", "line", "ok", "und", "ключ", "数据", "café"]


def text(rng, size):
    parts, n = [], 0
    while n < size:
        w = rng.choice(WORDS)
        parts.append(w)
        n += len(w.encode()) + 1
    return " ".join(parts)


def dumps(obj):
    return json.dumps(obj, ensure_ascii=False, separators=(",", ":"))


def cost(model, u):
    p = PRICES[model]
    return (p[0] * float(u["input_tokens"]) / 1000000.0 + p[1] * float(u["output_tokens"]) / 1000000.0
            + p[2] * float(u["cache_read_input_tokens"]) / 1000000.0
            + p[3] * float(u["cache_creation_input_tokens"]) / 1000000.0)


def session_lines(rng, target, session, day0):
    """(bytes, counts) pairs; counts is (requestId, model, usage) for an assistant line."""
    out, size, t = [], 0, day0 + rng.randrange(0, 86400 * 20)
    while size < target:
        t += rng.randrange(1, 400)
        stamp = "%s.%03dZ" % (iso(t), rng.randrange(1000)) if rng.random() < 0.9 else iso(t) + "Z"
        user = {"type": "user", "sessionId": session, "timestamp": stamp, "cwd": "/home/u/projekt",
                "message": {"role": "user", "content": [{"type": "tool_result", "content": text(rng, rng.randrange(2000, 6000))}]}}
        line = dumps(user)
        out.append((line, None))
        size += len(line.encode()) + 1
        rid = "req_%016x" % rng.getrandbits(64)
        model = rng.choice(MODELS)
        usage = {"input_tokens": rng.randrange(1, 5000), "cache_creation_input_tokens": rng.randrange(0, 20000),
                 "cache_read_input_tokens": rng.randrange(0, 200000), "output_tokens": rng.randrange(1, 4000),
                 "service_tier": "standard"}
        for _ in range(rng.randrange(1, 4)):
            reply = {"parentUuid": None, "type": "assistant", "sessionId": session, "timestamp": stamp,
                     "requestId": rid, "message": {"id": "msg_1", "model": model, "role": "assistant",
                     "content": [{"type": "text", "text": text(rng, rng.randrange(100, 1500))}], "usage": usage}}
            line = dumps(reply)
            out.append((line, (rid, model, usage)))
            size += len(line.encode()) + 1
    return out


def iso(t):
    import datetime
    return datetime.datetime.fromtimestamp(t, datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%S")


OPENAI_PRICES = {
    "gpt-5-codex": (2.5, 10.0, 0.25),
    "gpt-5": (5.0, 15.0, 0.5),
    "gpt-4o": (2.5, 10.0, 1.25),
    "o1-mini": (1.1, 4.4, 0.55),
}


def codex_session(rng, target, day0):
    """(lines, counts): counts is (model, total usage) of the session, or None."""
    lines, size, t = [], 0, day0 + rng.randrange(0, 86400 * 20)
    meta = {"timestamp": iso(t) + ".000Z", "type": "session_meta",
            "payload": {"id": "%08x" % rng.getrandbits(32), "cwd": "/home/u/projekt", "instructions": text(rng, 3000)}}
    lines.append(dumps(meta))
    model = None if rng.random() < 0.2 else rng.choice(list(OPENAI_PRICES))
    total = None
    dated = rng.random() < 0.95
    while size < target:
        t += rng.randrange(1, 300)
        stamp = "%s.%03dZ" % (iso(t), rng.randrange(1000))
        if model is not None:
            if rng.random() < 0.05:
                model = rng.choice(list(OPENAI_PRICES))
            lines.append(dumps({"timestamp": stamp, "type": "turn_context",
                                "payload": {"cwd": "/home/u/projekt", "approval_policy": "on-request", "model": model}}))
        for _ in range(rng.randrange(1, 4)):
            item = {"timestamp": stamp, "type": "response_item",
                    "payload": {"type": "function_call_output", "call_id": "call_%x" % rng.getrandbits(32),
                                "output": text(rng, rng.randrange(1000, 6000))}}
            lines.append(dumps(item))
        lines.append(dumps({"timestamp": stamp, "type": "event_msg",
                            "payload": {"type": "agent_message", "message": text(rng, rng.randrange(50, 400))}}))
        if rng.random() < 0.05:
            lines.append(dumps({"timestamp": stamp, "type": "event_msg", "payload": {"type": "token_count", "info": None}}))
        else:
            last = {"input_tokens": rng.randrange(1, 20000), "cached_input_tokens": rng.randrange(0, 10000),
                    "output_tokens": rng.randrange(1, 3000), "reasoning_output_tokens": rng.randrange(0, 2000)}
            last["total_tokens"] = last["input_tokens"] + last["output_tokens"]
            total = {k: (total or {}).get(k, 0) + v for k, v in last.items()}
            event = {"type": "event_msg", "payload": {"type": "token_count",
                     "info": {"total_token_usage": total, "last_token_usage": last}}}
            if dated:
                event = {"timestamp": stamp, **event}
            lines.append(dumps(event))
        size = sum(len(l.encode()) + 1 for l in lines)
    return lines, (model or "gpt-5-codex", total) if total else None


def codex_main(args, rng):
    total_bytes = int(args.megabytes * 1024 * 1024)
    day0 = 1748736000  # 2025-06-01

    def zero():
        return {"input": 0, "output": 0, "cacheCreation": 0, "cacheRead": 0, "cost": 0.0, "requests": 0}

    written, totals, models, files = 0, zero(), {}, 0
    while written < total_bytes:
        size = min(int(rng.lognormvariate(math.log(100 * 1024), 1.3)), 40 << 20)
        size = min(size, total_bytes - written) or 1
        lines, counts = codex_session(rng, size, day0)
        day = 1 + rng.randrange(0, 28)
        path = os.path.join(args.out, "sessions", "2025", "06", "%02d" % day, "rollout-%08x.jsonl" % rng.getrandbits(32))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(("\n".join(lines) + ("" if rng.random() < 0.3 else "\n")).encode())
        written += os.path.getsize(path)
        files += 1
        if counts is None:
            continue
        model, usage = counts
        p = OPENAI_PRICES[model]
        cost = (p[0] * float(usage["input_tokens"]) / 1000000.0
                + p[1] * float(usage["output_tokens"] + usage["reasoning_output_tokens"]) / 1000000.0
                + p[2] * float(usage["cached_input_tokens"]) / 1000000.0)
        for sums in (totals, models.setdefault(model, zero())):
            sums["input"] += usage["input_tokens"]
            sums["output"] += usage["output_tokens"]
            sums["cacheCreation"] += usage["reasoning_output_tokens"]
            sums["cacheRead"] += usage["cached_input_tokens"]
            sums["cost"] += cost
            sums["requests"] += 1
    with open(os.path.join(args.out, "expected.json"), "w") as f:
        json.dump({"total": totals, "models": models, "bytes": written, "files": files}, f)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--megabytes", type=float, default=20)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--single-file", action="store_true", help="one log of the whole size")
    ap.add_argument("--codex", action="store_true", help="Codex session logs instead")
    args = ap.parse_args()
    rng = random.Random(args.seed)
    if args.codex:
        codex_main(args, rng)
        return
    total_bytes = int(args.megabytes * 1024 * 1024)
    day0 = 1748736000  # 2025-06-01
    files = []  # (path, [(line, counts)], crlf, cut_last)
    written, earlier = 0, []
    while written < total_bytes:
        size = total_bytes if args.single_file else min(int(rng.lognormvariate(math.log(100 * 1024), 1.3)), 40 << 20)
        size = min(size, total_bytes - written) or 1
        session = "%08x-%04x" % (rng.getrandbits(32), rng.getrandbits(16))
        lines = []
        if earlier and rng.random() < 0.2:
            src = rng.choice(earlier)
            lines = src[: rng.randrange(1, len(src) + 1)][:40]
        lines = lines + session_lines(rng, size, session, day0)
        earlier.append(lines[:40])
        project = "-home-u-proj%02d" % rng.randrange(0, 30)
        path = os.path.join(args.out, "projects", project, session + ".jsonl")
        files.append((path, lines, rng.random() < 0.05, rng.random() < 0.3))
        written += sum(len(l.encode()) + 1 for l, _ in lines)

    def zero():
        return {"input": 0, "output": 0, "cacheCreation": 0, "cacheRead": 0, "cost": 0.0, "requests": 0}

    seen, totals, models = set(), zero(), {}
    for path, lines, crlf, unterminated in sorted(files, key=lambda f: f[0]):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            for i, (line, counts) in enumerate(lines):
                last = i == len(lines) - 1
                cut = not last and rng.random() < 0.002
                if cut:
                    line, counts = line[: len(line) // 2], None
                f.write(line.encode() + (b"" if last and unterminated else b"\r\n" if crlf else b"\n"))
                if counts is None:
                    continue
                rid, model, usage = counts
                if rid in seen:
                    continue
                seen.add(rid)
                for sums in (totals, models.setdefault(model, zero())):
                    sums["input"] += usage["input_tokens"]
                    sums["output"] += usage["output_tokens"]
                    sums["cacheCreation"] += usage["cache_creation_input_tokens"]
                    sums["cacheRead"] += usage["cache_read_input_tokens"]
                    sums["cost"] += cost(model, usage)
                    sums["requests"] += 1
    with open(os.path.join(args.out, "expected.json"), "w") as f:
        json.dump({"total": totals, "models": models, "bytes": sum(os.path.getsize(p) for p, *_ in files), "files": len(files)}, f)


if __name__ == "__main__":
    main()
