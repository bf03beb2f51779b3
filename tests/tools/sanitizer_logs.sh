#!/bin/sh
# tests/support/sanitizer_logs.sh: a child that reports under its sanitizer fails the script that
# started it, a clean child does not, and without sanitizer options nothing changes. The child is
# a stand-in that writes where the options it inherits send its report.
set -u
helper="$1/tests/support/sanitizer_logs.sh"
status=0
check() { # $1: what was expected, $2: whether it held
    if [ "$2" != 0 ]; then
        echo "FAILED: $1"
        status=1
    fi
}
report_like_a_sanitizer='path=${ASAN_OPTIONS##*log_path=}; echo "ERROR: AddressSanitizer: heap-use-after-free" > "$path.$$"'

out=$(ASAN_OPTIONS=abort_on_error=1 TSAN_OPTIONS= sh -c ". '$helper'
    case \$ASAN_OPTIONS in abort_on_error=1:log_path=*) ;; *) echo 'options lost'; exit 1 ;; esac
    [ -z \"\$TSAN_OPTIONS\" ] || { echo 'unset options set'; exit 1; }
    sh -c '$report_like_a_sanitizer'
    sanitizer_logs_check" 2>&1)
check "a report fails the check" "$([ $? = 1 ]; echo $?)"
check "the report is printed" "$(echo "$out" | grep -q 'heap-use-after-free'; echo $?)"

out=$(ASAN_OPTIONS=abort_on_error=1 sh -c ". '$helper'; sh -c 'exit 0'; sanitizer_logs_check" 2>&1)
check "a clean child passes ($out)" "$?"

out=$(env -u ASAN_OPTIONS -u UBSAN_OPTIONS -u TSAN_OPTIONS -u LSAN_OPTIONS sh -c ". '$helper'
    [ -z \"\${ASAN_OPTIONS:-}\" ] || exit 1; sanitizer_logs_check" 2>&1)
check "without a sanitizer nothing is set ($out)" "$?"
exit $status
