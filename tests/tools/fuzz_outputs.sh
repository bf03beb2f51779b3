#!/bin/sh
# tools/fuzz keeps every output (new corpus entries, crash reproducers) under its build folder.
# Runs the script in a copy of the tree with stand-ins for cmake, clang++ and the fuzz target
# that write what libFuzzer writes: corpus entries into the first folder, artifacts at the
# artifact prefix (the working folder when none is given).
set -eu
src="$1"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/tools" "$tree/fuzz/corpus/one" "$tree/bin"
cp "$src/tools/fuzz" "$tree/tools/fuzz"
printf 'quillpane_add_fuzzer(NAME one SOURCES one.cpp)\n' > "$tree/fuzz/targets.cmake"
printf '#!/bin/sh\nexit 0\n' > "$tree/bin/clang++"
cat > "$tree/bin/cmake" <<'STUB'
#!/bin/sh
# "--build <dir> --target fuzz_<name>" makes a fake fuzzer; configuring does nothing.
[ "$1" = "--build" ] || exit 0
mkdir -p "$2/fuzz"
cat > "$2/fuzz/$4" <<'FUZZER'
#!/bin/sh
prefix=""
for a in "$@"; do
    case "$a" in
    -artifact_prefix=*) prefix="${a#-artifact_prefix=}" ;;
    -*) ;;
    *) [ -n "${corpus:-}" ] || corpus="$a" ;;
    esac
done
echo x > "$corpus/new-entry"
echo x > "${prefix}crash-0"
FUZZER
chmod +x "$2/fuzz/$4"
STUB
chmod +x "$tree/bin/cmake" "$tree/bin/clang++"
(cd "$tree" && PATH="$tree/bin:$PATH" bash tools/fuzz 1 >/dev/null)
left="$(cd "$tree" && ls -A | grep -v -x -e tools -e fuzz -e bin -e build-fuzz || true)"
if [ -n "$left" ]; then
    echo "tools/fuzz wrote outside build-fuzz: $left" >&2
    exit 1
fi
if [ -n "$(find "$tree/fuzz" -newer "$tree/fuzz/targets.cmake" -type f)" ]; then
    echo "tools/fuzz wrote into fuzz/: $(find "$tree/fuzz" -newer "$tree/fuzz/targets.cmake" -type f)" >&2
    exit 1
fi
find "$tree/build-fuzz" -name new-entry | grep -q . || { echo "no corpus output found" >&2; exit 1; }
find "$tree/build-fuzz" -name crash-0 | grep -q . || { echo "no artifact found" >&2; exit 1; }
