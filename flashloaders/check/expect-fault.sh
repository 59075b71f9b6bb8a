#!/bin/sh
# Runs a command that must fail and whose output must name the expected fault:
#   expect-fault.sh "expected text" command args...
# Used to prove that the image build refuses broken images.
set -u
expected="$1"
shift
output=$("$@" 2>&1)
status=$?
if [ "$status" -eq 0 ]; then
    echo "expect-fault: not caught: $expected" >&2
    echo "$output" >&2
    exit 1
fi
if ! printf '%s\n' "$output" | grep -qF -- "$expected"; then
    echo "expect-fault: failed, but not with '$expected':" >&2
    echo "$output" >&2
    exit 1
fi
exit 0
