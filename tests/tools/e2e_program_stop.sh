#!/bin/sh
# tests/e2e/e2e_desktop.sh: a walk stops the program it started by the program's own pid and
# waits for it, so that what the program's sanitizers report as it exits (leaks) fails the walk,
# as does an error at its end. The program is a stand-in: on SIGTERM it takes a moment to shut
# down, then writes a report where its options send it, or ends with an error.
set -u
e2e="$1/tests/e2e/e2e_desktop.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
check() { # $1: what was expected, $2: whether it held
    if [ "$2" != 0 ]; then
        echo "FAILED: $1"
        status=1
    fi
}

cat >"$scratch/reports_at_exit" <<'STAND_IN'
#!/bin/sh
echo $$ >"$PID_FILE"
trap 'sleep 1; echo "ERROR: LeakSanitizer: detected memory leaks" >"${ASAN_OPTIONS##*log_path=}.$$"; exit 0' TERM
while :; do sleep 0.1; done
STAND_IN
cat >"$scratch/fails_at_exit" <<'STAND_IN'
#!/bin/sh
echo $$ >"$PID_FILE"
trap 'exit 3' TERM
while :; do sleep 0.1; done
STAND_IN
chmod +x "$scratch/reports_at_exit" "$scratch/fails_at_exit"

# A walk that starts the program as the walks do and ends as soon as it runs. $0 names a script
# beside e2e_desktop.sh, which finds its helpers from there.
walk() {
    rm -f "$scratch/pid"
    PID_FILE="$scratch/pid" ASAN_OPTIONS=abort_on_error=1 sh -c '
        program=$1
        shots=$2/shots
        . "$3"
        e2e_start_program
        wait_for 10 test -s "$2/pid" || exit 2
        exit 0' "$1/tests/e2e/walk.sh" "$2" "$scratch" "$e2e" 2>&1
}
ended() { ! kill -0 "$(cat "$scratch/pid")" 2>/dev/null; }

out=$(walk "$1" "$scratch/reports_at_exit")
check "a report the program writes as it exits fails the walk ($out)" "$([ $? = 1 ]; echo $?)"
check "the report is printed" "$(echo "$out" | grep -q 'detected memory leaks'; echo $?)"
check "the program has ended" "$(ended; echo $?)"

out=$(walk "$1" "$scratch/fails_at_exit")
check "an error at the program's end fails the walk ($out)" "$([ $? = 1 ]; echo $?)"
check "the status is named" "$(echo "$out" | grep -q 'ended with status 3'; echo $?)"
check "the program has ended" "$(ended; echo $?)"
exit $status
