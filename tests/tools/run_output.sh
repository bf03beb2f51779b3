#!/bin/sh
# tools/run shows the build's output only when the build fails, and JOBS caps its compile jobs.
# Runs the script in a copy of the tree with stand-ins for tools/deps, cmake and the program.
set -eu
src="$1"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/tools" "$tree/bin"
cp "$src/tools/run" "$tree/tools/run"
printf '#!/bin/sh\nexit 0\n' > "$tree/tools/deps"
cat > "$tree/bin/cmake" <<'STUB'
#!/bin/sh
# Configuring talks as CMake does; building records its arguments and makes the program, or
# fails when RUN_TEST_FAIL is set.
if [ "$1" != "--build" ]; then
    echo "-- Could NOT find XKB (missing: XKB_LIBRARY XKB_INCLUDE_DIR)"
    echo "-- Configuring done"
    exit 0
fi
echo "$*" > "$2/build-args"
if [ -n "${RUN_TEST_FAIL:-}" ]; then
    echo "FAILED: src/broken.cpp.o"
    exit 1
fi
mkdir -p "$2/bin"
printf '#!/bin/sh\necho "program started $*"\n' > "$2/bin/quillpane"
chmod +x "$2/bin/quillpane"
STUB
chmod +x "$tree/bin/cmake" "$tree/tools/deps"
fail() { echo "$1" >&2; exit 1; }

out="$(cd "$tree" && PATH="$tree/bin:$PATH" JOBS=3 bash tools/run --version 2>&1)" || fail "tools/run failed: $out"
case "$out" in *"program started --version"*) ;; *) fail "the program did not start: $out" ;; esac
case "$out" in *"Could NOT find"* | *"Configuring done"*) fail "a good build printed CMake's output: $out" ;; esac
grep -q -- "--parallel 3" "$tree/build/build-args" || fail "JOBS=3 was not passed: $(cat "$tree/build/build-args")"

rm -rf "$tree/build"
if out="$(cd "$tree" && PATH="$tree/bin:$PATH" RUN_TEST_FAIL=1 bash tools/run 2>&1)"; then
    fail "a failed build exited 0: $out"
fi
case "$out" in *"FAILED: src/broken.cpp.o"*) ;; *) fail "a failed build hid its output: $out" ;; esac
case "$out" in *"Could NOT find XKB"*) ;; *) fail "a failed build hid the configure output: $out" ;; esac
case "$out" in *"program started"*) fail "the program started after a failed build: $out" ;; esac
exit 0
