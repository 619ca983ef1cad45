#!/bin/sh
# WebKitWebDriver starts this instead of the program itself, so a test can see what the driver
# hides: the program's standard error (appended to $TQ_TEST_STDERR), its process id
# ($TQ_TEST_PID) and its exit code ($TQ_TEST_EXIT). Arguments pass through unchanged.
"$TALLYQUILL_BIN" "$@" 2>>"$TQ_TEST_STDERR" &
child=$!
echo "$child" >"$TQ_TEST_PID"
trap 'kill -TERM "$child" 2>/dev/null' TERM INT HUP
wait "$child"
code=$?
# A trapped signal interrupts the first wait; wait again for the real exit.
if kill -0 "$child" 2>/dev/null; then wait "$child"; code=$?; fi
echo "$code" >"$TQ_TEST_EXIT"
exit "$code"
