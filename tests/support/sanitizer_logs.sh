# Sourced by the test scripts that start the built program or a test server. Under
# tools/sanitize those children are instrumented, but their error output goes to a log or
# nowhere and their exit status is not what the script checks: here their sanitizers report
# into a folder of the script's own instead, and sanitizer_logs_check fails when one did.
# Call it once every child has ended.

sanitizer_logs=
if [ -n "${ASAN_OPTIONS:-}${UBSAN_OPTIONS:-}${TSAN_OPTIONS:-}${LSAN_OPTIONS:-}" ]; then
    sanitizer_logs=$(mktemp -d)
    # A later log_path overrides one given before it.
    for sanitizer_var in ASAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS LSAN_OPTIONS; do
        eval "sanitizer_value=\${$sanitizer_var:-}"
        if [ -n "$sanitizer_value" ]; then
            eval "$sanitizer_var=\"\$sanitizer_value:log_path=$sanitizer_logs/report\""
            export "$sanitizer_var"
        fi
    done
fi

# Prints every report a child wrote and returns 1 when there was one; removes the folder.
sanitizer_logs_check() {
    [ -n "$sanitizer_logs" ] || return 0
    sanitizer_clean=0
    for sanitizer_report in "$sanitizer_logs"/*; do
        [ -s "$sanitizer_report" ] || continue
        echo "Sanitizer report of a program this test started ($(basename "$sanitizer_report")):"
        cat "$sanitizer_report"
        sanitizer_clean=1
    done
    rm -rf "$sanitizer_logs"
    sanitizer_logs=
    return $sanitizer_clean
}
