#!/usr/bin/env bash
# run-suite: a failing case beside a skipped one fails the suite; a suite
# with a skipped case and no failure is skipped; the program's own status
# passes through otherwise.
set -u
run_suite=$1
failures=0
expect() {
    local want=$1
    shift
    "$run_suite" "$@" >/dev/null 2>&1
    local got=$?
    if [[ $got -ne $want ]]; then
        echo "run-suite $*: ended with $got, expected $want"
        failures=$((failures + 1))
    fi
}
expect 1 sh -c "echo '[  SKIPPED ] Suite.Skipped'; echo '[  FAILED  ] Suite.Failed'; exit 1"
expect 77 sh -c "echo '[       OK ] Suite.Passed'; echo '[  SKIPPED ] Suite.Skipped'; exit 0"
expect 0 sh -c "echo '[  PASSED  ] 2 tests.'; exit 0"
expect 134 sh -c "kill -ABRT \$\$"
expect 3 sh -c "echo 'text on the error stream' >&2; exit 3"
exit $((failures > 0))
