#!/bin/sh
# Generates small corpora of both agents and checks the scanner's totals, overall and per
# model, against the generator's, on one thread and on four.
set -eu
bench=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$source_dir/bench/gen_claude_logs.py" --out "$work/claude" --megabytes 20 --seed 7
python3 "$source_dir/bench/gen_claude_logs.py" --codex --out "$work/codex" --megabytes 10 --seed 7
check() {
    python3 - "$1" "$work/out.txt" <<'PY'
import json, sys
expected = json.load(open(sys.argv[1]))
got = json.loads(open(sys.argv[2]).read().strip().splitlines()[-1])
print(json.dumps(got))


def check(name, got, expected):
    for key in ("input", "output", "cacheCreation", "cacheRead", "requests"):
        assert got[key] == expected[key], (name, key, got[key], expected[key])
    assert abs(got["cost"] - expected["cost"]) <= 1e-9 * max(1.0, expected["cost"]), (name, "cost")


check("total", got["total"], expected["total"])
assert sorted(got["models"]) == sorted(expected["models"]), (sorted(got["models"]), sorted(expected["models"]))
for model, sums in expected["models"].items():
    check(model, got["models"][model], sums)
PY
}
for threads in 1 4; do
    "$bench" --append --threads $threads "$work/claude/projects" > "$work/out.txt"
    check "$work/claude/expected.json"
    "$bench" --codex --append --threads $threads "$work/codex/sessions" > "$work/out.txt"
    check "$work/codex/expected.json"
done
