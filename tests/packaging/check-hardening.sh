#!/bin/sh
# Usage: check-hardening.sh EXECUTABLE FORTIFY_PROBE
# Checks with readelf that EXECUTABLE is a position-independent executable
# with full RELRO and the stack protector, and that FORTIFY_PROBE, built with
# the same flags, calls glibc's fortified functions.
set -eu
executable=$1
probe=$2
failed=0

# has WHAT FILE PATTERN: readelf's WHAT table of FILE has a line matching PATTERN.
has() {
    readelf "$1" --wide "$2" | grep -Eq "$3"
}

check() {
    description=$1
    shift
    if "$@"; then
        echo "ok       $description"
    else
        echo "MISSING  $description"
        failed=1
    fi
}

echo "$executable:"
check "PIE: ELF type DYN" has --file-header "$executable" 'Type:[[:space:]]+DYN'
check "PIE: dynamic flag PIE" has --dynamic "$executable" 'FLAGS_1.*[[:space:]]PIE'
check "RELRO: GNU_RELRO segment" has --program-headers "$executable" '^[[:space:]]*GNU_RELRO'
check "RELRO: BIND_NOW" has --dynamic "$executable" '\(FLAGS\)[[:space:]]+BIND_NOW|FLAGS_1.*[[:space:]]NOW'
check "stack protector: __stack_chk_fail" has --dyn-syms "$executable" 'UND __stack_chk_fail@'
echo "$probe:"
check "fortified calls: __*_chk" has --dyn-syms "$probe" 'UND __[a-z0-9_]+_chk@'
exit $failed
