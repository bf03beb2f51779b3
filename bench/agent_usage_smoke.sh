#!/bin/sh
# Generates a small corpus and checks the scanner's totals against the generator's.
set -eu
bench=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$source_dir/bench/gen_claude_logs.py" --out "$work" --megabytes 20 --seed 7
"$bench" --append "$work/projects" > "$work/out.txt"
python3 - "$work/expected.json" "$work/out.txt" <<'PY'
import json, sys
expected = json.load(open(sys.argv[1]))["total"]
got = json.loads(open(sys.argv[2]).read().strip().splitlines()[-1])
print(json.dumps(got))
for key in ("input", "output", "cacheCreation", "cacheRead", "requests"):
    assert got["total"][key] == expected[key], (key, got["total"][key], expected[key])
assert abs(got["total"]["cost"] - expected["cost"]) <= 1e-9 * max(1.0, expected["cost"]), "cost"
PY
